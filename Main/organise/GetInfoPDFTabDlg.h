#pragma once

#include "organise/InfoTabPage.h"
#include "pdf/binding/PdfInfoRecord.h"

class CPDFPropertiesFrame;
class GetInfoBatch;

// The PDF page: the document information of the PDF file itself, written into the file at OK.
class CGetInfoPDFTabDlg : public InfoTabPage
{
    Q_OBJECT
public:
    // write: how the record goes into the file; WritePdfProperties unless a test says otherwise.
    using Writer = std::function<bool(const QString& path, const PdfInfoRecord& record)>;

    CGetInfoPDFTabDlg(GetInfoBatch& batch, const std::function<void(const QString&)>& error,
                      QWidget* parent = nullptr);

    void Fill(int file);
    // Takes the frame's texts into the record once per OK; true when they differ from the file's.
    bool Collect();
    bool SavePage() override;

    const PdfInfoRecord& record() const { return m_record; }
    CPDFPropertiesFrame* frame() const { return m_frame; }
    Writer writer;

private:
    GetInfoBatch& m_batch;
    std::function<void(const QString&)> m_error;
    PdfInfoRecord m_record;
    CPDFPropertiesFrame* m_frame;
    int m_file = 0;
    bool m_changed = false;
};
