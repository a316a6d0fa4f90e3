/*
 * Builds the document-properties dialog around one CPdfLibraryDispatch that it owns. The
 * constructor creates the five pages over that same instance. OnInitDialog, which runs once, lays
 * the pages out in tabs, loads the file, and fills the pages only if the load succeeded. accept
 * has the description and initial-view pages write into the loaded instance and then saves the
 * whole file over its own path; if the save fails, the dialog stays open. Every warning, from the
 * dialog or from the two pages given the callback, goes through message, which shows nothing until
 * setUser has supplied a user interaction.
 */
#include "pdf/dialogs/DocumentPropertiesDlg.h"

#include "store/host/UserInteraction.h"

#include "pdf/binding/PdfLibraryDispatch.h"
#include "pdf/dialogs/DocPropertiesPages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CDocumentPropertiesDlg::CDocumentPropertiesDlg(QWidget* parent)
    : QDialog(parent), m_pdf(std::make_unique<CPdfLibraryDispatch>())
{
    setWindowTitle(DocPropertiesText("文档属性"));
    // The pages get this lambda rather than the user interaction, so a setUser call made after
    // construction still reaches their warnings.
    auto warn = [this](const QString& text) { message(text); };
    // Each page is parented to the dialog at once, so the dialog owns it before the tab widget
    // takes it in; all five share *m_pdf, the instance that accept saves.
    m_desc = new CDocPropertiesDesc(*m_pdf, this);
    m_security = new CDocPropertiesSecurity(*m_pdf, this);
    m_fonts = new CDocPropertiesFonts(*m_pdf, this);
    m_initView = new CDocPropertiesInitView(*m_pdf, warn, this);
    m_custom = new CDocPropertiesCustom(*m_pdf, warn, this);
}

CDocumentPropertiesDlg::~CDocumentPropertiesDlg() = default;

// The indices follow the order in which OnInitDialog adds the tabs; an empty or unknown code opens
// the first tab.
int CDocumentPropertiesDlg::StartTab(const QString& code)
{
    if (code == QLatin1String("-dps"))
        return 1;
    if (code == QLatin1String("-dpf"))
        return 2;
    if (code == QLatin1String("-dpv"))
        return 3;
    if (code == QLatin1String("-dpc"))
        return 4;
    return 0;
}

void CDocumentPropertiesDlg::message(const QString& text)
{
    if (m_user)
        m_user->message(text, windowTitle(), IUserInteraction::Warning, this);
}

void CDocumentPropertiesDlg::OnInitDialog()
{
    // A second call returns at once, so the layout is never built twice and the file is not loaded
    // again over the user's edits.
    if (m_initialised)
        return;
    m_initialised = true;
    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(DocPropertiesText("文件:")));
    m_pathLabel = new QLabel(m_path);
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_pathLabel, 1);
    top->addLayout(fileRow);

    // Created is checked first so that a component that failed to start is never asked to load;
    // only a result of exactly 1 counts as loaded.
    m_loaded = m_pdf->Created() && m_pdf->LoadFromFile(m_path, QString()) == 1;

    m_tabs = new QTabWidget;
    // This order must match the indices that StartTab returns.
    m_tabs->addTab(m_desc, DocPropertiesText("描述"));
    m_tabs->addTab(m_security, DocPropertiesText("安全"));
    m_tabs->addTab(m_fonts, DocPropertiesText("字体"));
    m_tabs->addTab(m_initView, DocPropertiesText("初始视图"));
    m_tabs->addTab(m_custom, DocPropertiesText("自定义"));
    top->addWidget(m_tabs, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(DocPropertiesText("确认"));
    buttons->button(QDialogButtonBox::Cancel)->setText(DocPropertiesText("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
    // A file that did not load is never saved over.
    m_ok->setEnabled(m_loaded);

    // After a failed load the pages stay empty but can still be viewed, and OK stays disabled.
    if (m_loaded) {
        m_desc->OnInitDialog();
        m_security->OnInitDialog();
        m_fonts->OnInitDialog();
        m_initView->OnInitDialog();
        m_custom->OnInitDialog();
    }
    // Set last, once all five tabs exist, so that indices 1 to 4 are valid.
    m_tabs->setCurrentIndex(StartTab(m_startPage));
}

void CDocumentPropertiesDlg::accept()
{
    // accept is public, so this check also keeps a direct call from saving a file that did not
    // load.
    if (!m_loaded)
        return;
    // Both pages write into *m_pdf before the single save; the custom page has no step here
    // because it applies its changes at once.
    m_desc->Save();
    m_initView->Save();
    // Only a result of 1 counts as saved.
    if (m_pdf->SaveToFile(m_path) != 1) {
        // The dialog stays, so nothing the user entered is lost.
        message(DocPropertiesText("无法保存文件：%1").arg(m_path));
        return;
    }
    QDialog::accept();
}
