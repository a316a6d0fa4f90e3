#pragma once

#include "ui/DialogSeams.h"

#include <QDialog>
#include <QList>

#include <memory>

class CGetInfoInfoTabDlg;
class CGetInfoPDFTabDlg;
class CGetInfoSummaryTabDlg;
class GetInfoBatch;
struct LibraryContext;
class QTabWidget;

// The information of one library file on tab pages: general, summary and, for a PDF file, the
// PDF document properties. OK stores the rows through the batch; the PDF page writes the file.
class CGetInfoDlg : public QDialog
{
    Q_OBJECT
public:
    // fileIds is the caller's list; it must outlive the dialog.
    CGetInfoDlg(const QList<int>& fileIds, LibraryContext& context, DialogSeams& seams,
                QWidget* parent = nullptr);
    ~CGetInfoDlg() override;

    void accept() override;

    QTabWidget* tabs() const { return m_tabs; }
    GetInfoBatch& batch() { return *m_batch; }
    CGetInfoSummaryTabDlg* generalPage() const { return m_general; }
    CGetInfoInfoTabDlg* summaryPage() const { return m_summary; }
    // Null without a PDF page.
    CGetInfoPDFTabDlg* pdfPage() const { return m_pdf; }

    int InitialPage = 1;
    int CurrentFile = 0;

private:
    bool isPdfFile();

    const QList<int>& m_fileIds;
    LibraryContext& m_context;
    DialogSeams& m_seams;
    std::unique_ptr<GetInfoBatch> m_batch;
    QTabWidget* m_tabs;
    CGetInfoSummaryTabDlg* m_general = nullptr;
    CGetInfoInfoTabDlg* m_summary = nullptr;
    CGetInfoPDFTabDlg* m_pdf = nullptr;
};
