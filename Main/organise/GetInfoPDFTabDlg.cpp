/*
 * PDF page that reads a PDF file's document information into a record shown by a properties frame,
 * and writes it back into the file when OK finds that it changed. The writer is replaceable, and
 * failures are reported through the error callback given at construction.
 */
#include "organise/GetInfoPDFTabDlg.h"

#include "pdf/binding/PdfProperties.h"
#include "pdf/dialogs/PDFPropertiesFrame.h"
#include "store/tables/GetInfoBatch.h"
#include "store/tables/TFiles.h"

#include <QVBoxLayout>

CGetInfoPDFTabDlg::CGetInfoPDFTabDlg(GetInfoBatch& batch, const std::function<void(const QString&)>& error,
                                     QWidget* parent)
    : InfoTabPage(parent), writer(WritePdfProperties), m_batch(batch), m_error(error),
      m_frame(new CPDFPropertiesFrame(&m_record, this))
{
    (new QVBoxLayout(this))->addWidget(m_frame);
}

void CGetInfoPDFTabDlg::Fill(int file)
{
    m_file = file;
    m_batch.Load(file);
    CTFiles& row = m_batch.record(file);
    m_record.Path = row.Path;
    m_record.Name = row.Name;
    // The frame is filled only when reading succeeds; otherwise it keeps whatever it showed.
    if (ReadPdfProperties(row.Path, m_record))
        m_frame->ShowProperties();
}

bool CGetInfoPDFTabDlg::Collect()
{
    // Once set, m_changed stays true until a write succeeds, so a second collect at the same OK
    // still reports the change.
    if (m_frame->CollectProperties())
        m_changed = true;
    return m_changed;
}

bool CGetInfoPDFTabDlg::SavePage()
{
    // Nothing changed means nothing to write, and OK goes ahead.
    if (!Collect())
        return true;
    if (!writer(m_record.Path, m_record)) {
        m_error(tr("保存 PDF 信息时出错"));
        // A failed write keeps the dialog open with the change still pending.
        return false;
    }
    m_changed = false;
    return true;
}
