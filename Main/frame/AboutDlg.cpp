/*
 * Builds the about box: a tab control holding one page with the program icon and version, the
 * notice, a clickable web address, and a group showing the PDF component's and SQLite's version
 * lines. The page keeps both version labels, so its accessors return exactly the text that was
 * shown. OK closes the dialog only after the tab control has saved all its pages.
 */
#include "frame/AboutDlg.h"

#include "frame/ProgramIcons.h"
#include "frame/TWKTabCtrl.h"
#include "options/ModuleVersion.h"
#include "options/ServerAddress.h"

#include "store/schema/LibraryFileCheck.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pdf/binding/PdfLibraryDispatch.h"

CAboutTabDlg::CAboutTabDlg(QWidget* parent) : CTWKTabPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcons::application().pixmap(48, 48));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* version = new QLabel(GetModuleVersionString(tr("沛澜智慧文档管理 版本 ")), this);
    version->setObjectName(QStringLiteral("versionLine1238"));
    // The label's own font is copied, so only the weight changes.
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    header->addWidget(version, 1);
    layout->addLayout(header);

    auto* notice = new QLabel(tr("版权所有 © 沛澜软件。保留所有权利。"), this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    layout->addWidget(new QLabel(tr("如需更多信息，请访问我们的网站"), this));
    // The address is HTML-escaped before it goes into the anchor, so characters such as & or < do
    // not break the rich text; the same text serves as link target and caption.
    auto* link = new QLabel(
        QStringLiteral("<a href=\"%1\">%1</a>").arg(ServerBaseAddress().toString().toHtmlEscaped()), this);
    link->setObjectName(QStringLiteral("webLink1237"));
    // Clicking opens the link with the system's handler without any slot, and the interaction
    // flags make it reachable by mouse and keyboard.
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(link);

    auto* group = new QGroupBox(tr("库版本号"), this);
    auto* groupLayout = new QVBoxLayout(group);
    // The version lines are computed once, here; pdfVersionLine and sqliteVersionLine read the
    // labels back.
    m_pdfLine = new QLabel(PdfLibraryVersionLine(), group);
    m_pdfLine->setObjectName(QStringLiteral("pdfVersion1279"));
    m_sqliteLine = new QLabel(SqliteVersionLine(), group);
    m_sqliteLine->setObjectName(QStringLiteral("sqliteVersion1281"));
    groupLayout->addWidget(m_pdfLine);
    groupLayout->addWidget(m_sqliteLine);
    layout->addWidget(group);
    layout->addStretch(1);
}

QString CAboutTabDlg::pdfVersionLine() const
{
    return m_pdfLine->text();
}

QString CAboutTabDlg::sqliteVersionLine() const
{
    return m_sqliteLine->text();
}

QString CAboutTabDlg::PdfLibraryVersionLine()
{
    QString version;
    // An instance of our own, released again at once.
    CPdfLibraryDispatch component;
    // When the component cannot be created, the version stays empty and the line ends right after
    // the prefix.
    if (component.Created())
        version = component.LibraryVersion();
    return QStringLiteral("Vantor PDF Library 版本: ") + version;
}

QString CAboutTabDlg::SqliteVersionLine()
{
    return QStringLiteral("SQLite 版本: ") + SqliteLibraryVersion();
}

CAboutDlg::CAboutDlg(int firstPage, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("关于沛澜智慧文档管理"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new CTWKTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("tabs1236"));
    layout->addWidget(m_tabs);
    m_page = new CAboutTabDlg(this);
    m_tabs->AddPage(tr("关于 沛澜智慧文档管理"), m_page);
    m_tabs->setMinimumTabWidth(120);
    m_tabs->ShowPage(firstPage);
    m_tabs->ArrangePages();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::accept);
    layout->addWidget(buttons);
}

void CAboutDlg::accept()
{
    // A page that refuses to save keeps the dialog open.
    if (!m_tabs->SaveAllPages())
        return;
    QDialog::accept();
}
