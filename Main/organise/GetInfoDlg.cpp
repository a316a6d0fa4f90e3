/*
 * Tabbed information dialog for the first of the given library files. A shared GetInfoBatch loads
 * and holds the rows, and every page reads and edits them through it. The summary page receives
 * the PDF page when one exists, so that title, author, subject and keywords are edited only there.
 * At OK each page may refuse; otherwise the batch saves the rows and the edited properties are
 * written into the files.
 */
#include "organise/GetInfoDlg.h"

#include "organise/GetInfoInfoTabDlg.h"
#include "organise/GetInfoPDFTabDlg.h"
#include "organise/GetInfoSummaryTabDlg.h"
#include "organise/PropertyWriteBack.h"
#include "store/tables/GetInfoBatch.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFExtensions.h"
#include "store/tables/TFiles.h"
#include "ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

CGetInfoDlg::CGetInfoDlg(const QList<int>& fileIds, LibraryContext& context, DialogSeams& seams,
                         QWidget* parent)
    : QDialog(parent), m_fileIds(fileIds), m_context(context), m_seams(seams),
      m_batch(std::make_unique<GetInfoBatch>(&context, &fileIds)), m_tabs(new QTabWidget(this))
{
    setWindowTitle(tr("获取信息"));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    auto* next = new QShortcut(QKeySequence(QStringLiteral("Ctrl+T")), this);
    connect(next, &QShortcut::activated, this, [this] { SelectNextTabPage(m_tabs); });

    // With no files the dialog shows no pages at all.
    if (m_fileIds.isEmpty())
        return;
    // Decided before the pages are made, because the summary page needs to know whether a PDF page
    // exists.
    const bool pdf = isPdfFile();
    m_general = new CGetInfoSummaryTabDlg(*m_batch, m_seams, m_tabs);
    m_summary = new CGetInfoInfoTabDlg(*m_batch, m_context, m_seams, m_tabs);
    m_tabs->addTab(m_general, tr("通用"));
    m_tabs->addTab(m_summary, tr("摘要"));
    if (pdf) {
        m_pdf = new CGetInfoPDFTabDlg(
            *m_batch,
            [this](const QString& text) { m_seams.user->message(text, QString(), IStoreHost::NoIcon); },
            m_tabs);
        m_tabs->addTab(m_pdf, tr("PDF"));
    }
    // InitialPage and CurrentFile are read here, in the constructor; the page index is clamped to
    // the last tab, so the default 1 selects the second page.
    m_tabs->setCurrentIndex(qMin(InitialPage, m_tabs->count() - 1));

    m_general->Fill(CurrentFile);
    m_summary->Fill(CurrentFile, m_pdf);
    if (m_pdf)
        m_pdf->Fill(CurrentFile);
    const CTFiles& record = m_batch->record(CurrentFile);
    if (record.rowLoaded())
        setWindowTitle(tr("%1 属性").arg(record.Name));
}

CGetInfoDlg::~CGetInfoDlg() = default;

bool CGetInfoDlg::isPdfFile()
{
    // A PDF page appears only when the PDFDisplayInfoTab option is 1 and exactly one file is
    // shown.
    if (m_seams.option(QStringLiteral("PDFDisplayInfoTab"), 1).toInt() != 1 || m_fileIds.size() != 1)
        return false;
    m_batch->Load(0);
    const CTFiles& record = m_batch->record(0);
    if (!record.rowLoaded())
        return false;
    CTFExtensions types(m_context.database);
    // The extension name is compared case-insensitively, so "PDF" and "pdf" both match.
    return types.SelectByID(record.extensionId) && types.rowLoaded() &&
           types.Name.toLower() == QLatin1String("pdf");
}

void CGetInfoDlg::accept()
{
    // Pages are saved in tab order, so the summary page takes the PDF page's values before the PDF
    // page writes them; the first refusal keeps the dialog open and the batch unsaved.
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* page = qobject_cast<InfoTabPage*>(m_tabs->widget(i));
        if (page && !page->SavePage())
            return;
    }
    if (!m_fileIds.isEmpty()) {
        m_batch->SaveAll();
        // The changed texts go into the file too, as the several-file dialog writes them.
        QStringList notWritten;
        // Only rows up to CurrentFile are written, and only those that loaded.
        for (int i = 0; i <= CurrentFile && i < m_fileIds.size(); ++i) {
            CTFiles& record = m_batch->record(i);
            if (record.rowLoaded())
                WriteEditedProperties(m_context, record, notWritten);
        }
        TellPropertiesNotWritten(m_seams, notWritten);
    }
    QDialog::accept();
}
