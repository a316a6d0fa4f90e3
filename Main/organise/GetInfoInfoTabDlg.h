#pragma once

#include "organise/InfoTabPage.h"
#include "store/tables/IDData.h"
#include "ui/DialogSeams.h"

class CGetInfoPDFTabDlg;
class GetInfoBatch;
struct LibraryContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The summary page: title, author, subject, category, tags and comments of the library row.
class CGetInfoInfoTabDlg : public InfoTabPage
{
    Q_OBJECT
public:
    CGetInfoInfoTabDlg(GetInfoBatch& batch, LibraryContext& context, DialogSeams& seams,
                       QWidget* parent = nullptr);

    // pdfPage: the PDF page when there is one; title, author, subject and keywords are then
    // edited there.
    void Fill(int file, CGetInfoPDFTabDlg* pdfPage);
    void editTags();
    bool SavePage() override;

    QLineEdit* name;
    QLineEdit* title;
    QLineEdit* author;
    QLineEdit* subject;
    QLineEdit* category;
    QLineEdit* tags;
    QPushButton* tagsButton;
    QPlainTextEdit* comments;
    QLabel* pdfNote;

private:
    GetInfoBatch& m_batch;
    LibraryContext& m_context;
    DialogSeams& m_seams;
    CGetInfoPDFTabDlg* m_pdfPage = nullptr;
    int m_file = 0;
    // The file's tags as the page showed them first, to tell whether they were changed.
    CIDData m_shownTags;
};
