/*
 * Summary page that shows and edits one library row's texts and tags through the shared batch.
 * Fill shows the row and, when a PDF page is given, locks the fields that the PDF page edits.
 * SavePage copies changed texts into the row, marking each one's fill flag, and stores changed
 * tags as the row's keyword text.
 */
#include "organise/GetInfoInfoTabDlg.h"

#include "organise/GetInfoPDFTabDlg.h"
#include "organise/TagsSelectionDlg.h"
#include "store/tables/GetInfoBatch.h"
#include "store/tables/TFiles.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

CGetInfoInfoTabDlg::CGetInfoInfoTabDlg(GetInfoBatch& batch, LibraryContext& context, DialogSeams& seams,
                                       QWidget* parent)
    : InfoTabPage(parent), m_batch(batch), m_context(context), m_seams(seams)
{
    auto* form = new QFormLayout(this);
    name = new QLineEdit(this);
    name->setReadOnly(true);
    title = new QLineEdit(this);
    author = new QLineEdit(this);
    subject = new QLineEdit(this);
    category = new QLineEdit(this);
    tags = new QLineEdit(this);
    tags->setReadOnly(true);
    tagsButton = new QPushButton(tr("编辑"), this);
    comments = new QPlainTextEdit(this);
    pdfNote = new QLabel(tr("要编辑 PDF 元数据，请单击 PDF 选项卡"), this);
    pdfNote->hide();
    auto* tagsRow = new QHBoxLayout;
    tagsRow->addWidget(tags);
    tagsRow->addWidget(tagsButton);
    form->addRow(tr("名称:"), name);
    form->addRow(tr("标题:"), title);
    form->addRow(tr("作者:"), author);
    form->addRow(tr("主题:"), subject);
    form->addRow(tr("类别:"), category);
    form->addRow(tr("标签:"), tagsRow);
    form->addRow(tr("备注:"), comments);
    form->addRow(pdfNote);
    connect(tagsButton, &QPushButton::clicked, this, &CGetInfoInfoTabDlg::editTags);
}

void CGetInfoInfoTabDlg::Fill(int file, CGetInfoPDFTabDlg* pdfPage)
{
    m_file = file;
    m_pdfPage = pdfPage;
    m_batch.Load(file);
    const CTFiles& record = m_batch.record(file);
    name->setText(record.Name);
    title->setText(record.Title);
    author->setText(record.Author);
    subject->setText(record.Subject);
    category->setText(record.Category);
    comments->setPlainText(record.Comments);
    // A copy of the tag set taken when the page is filled, for comparison at save time.
    m_shownTags = m_batch.tags(file);
    tags->setText(m_shownTags.JoinNames());
    const bool pdf = pdfPage != nullptr;
    // With a PDF page these controls are disabled; category and comments stay editable.
    for (QWidget* control :
         {static_cast<QWidget*>(title), static_cast<QWidget*>(author), static_cast<QWidget*>(subject),
          static_cast<QWidget*>(tags), static_cast<QWidget*>(tagsButton)})
        control->setEnabled(!pdf);
    pdfNote->setVisible(pdf);
}

void CGetInfoInfoTabDlg::editTags()
{
    // The selection dialog works on the batch's own tag set, so its changes land in the batch
    // directly.
    CTagsSelectionDlg dialog(&m_batch.tags(m_file), m_context, m_seams, this);
    // Also after Cancel: tags deleted meanwhile have left the set.
    m_seams.user->run(dialog);
    tags->setText(m_batch.tags(m_file).JoinNames());
}

bool CGetInfoInfoTabDlg::SavePage()
{
    // The PDF page's values are copied into the disabled fields first, so they reach the library
    // row like typed text.
    if (m_pdfPage) {
        m_pdfPage->Collect();
        const PdfInfoRecord& pdf = m_pdfPage->record();
        title->setText(pdf.Title);
        author->setText(pdf.Author);
        subject->setText(pdf.Subject);
        tags->setText(pdf.Keywords);
    }
    CTFiles& record = m_batch.record(m_file);
    // A field is changed and marked for writing only when the text differs, so unchanged values
    // are not written back.
    auto take = [](const QString& text, QString& field, bool& fill) {
        if (text != field) {
            field = text;
            fill = true;
        }
    };
    take(title->text(), record.Title, record.fill.title);
    take(author->text(), record.Author, record.fill.author);
    take(category->text(), record.Category, record.fill.category);
    take(subject->text(), record.Subject, record.fill.subject);
    take(comments->toPlainText(), record.Comments, record.fill.comments);
    // Changed tags go into the document as its keywords, as the several-file dialog writes them;
    // a PDF's keywords are written by its own page.
    const CIDData& chosen = m_batch.tags(m_file);
    // Compares tag IDs with the set shown at fill time; with a PDF page the tags are never taken
    // here.
    if (!m_pdfPage && !chosen.SameIDs(m_shownTags)) {
        record.Tags = chosen.JoinNames();
        record.fill.tags = true;
    }
    return true;
}
