/*
 * Tests the file information dialog on a library fixture. addTypedFile writes a file on disk and a
 * row for it with set title, author, category and a file type. Each test builds CGetInfoDlg over
 * those ids with the fixture's context and seams, edits its General, Summary or PDF page, and
 * accepts or rejects. Afterwards it checks the stored row, the tag links, the document's core
 * properties, or pdfinfo's output. The fixture's messages list and runner callback catch message
 * boxes and nested dialogs so that nothing waits on the user.
 */
#include "organise/GetInfoDlg.h"
#include "organise/GetInfoInfoTabDlg.h"
#include "organise/GetInfoPDFTabDlg.h"
#include "organise/GetInfoSummaryTabDlg.h"
#include "organise/InfoTabPage.h"
#include "organise/ManageTagsDlg.h"
#include "organise/TagsSelectionDlg.h"
#include "pdf/dialogs/PDFPropertiesFrame.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/GetInfoBatch.h"
#include "store/tables/TFExtensions.h"

#include "../store/IntakeTestSupport.h"
#include "DialogTestSupport.h"
#include "StoreTestSql.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

namespace {

// pdfinfo's line for a key, without the key.
QString pdfInfo(const QString& path, const QString& key)
{
    QProcess process;
    // pdfinfo is asked for UTF-8 so the Chinese and accented texts come back intact.
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    // On a timeout it returns a text that no expected value equals, so the comparison fails
    // instead of hanging.
    if (!process.waitForFinished(30000))
        return QStringLiteral("pdfinfo did not finish");
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The key must be followed directly by a colon, so "Title" does not match a longer key. If
        // no line matches, the result is an empty string.
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

class GetInfoDlgTest : public OrganiseTest::Library
{
protected:
    // Returns the id that Insert gives the new row. The row texts differ from any document
    // contents, so the tests can tell which source a value came from.
    int addTypedFile(const QString& name, const QString& type, const QByteArray& data)
    {
        const QString file = path(name);
        EXPECT_TRUE(OrganiseTest::writeFile(file, data));
        CTFiles record(&context);
        record.Path = file;
        record.Name = name;
        record.Title = QStringLiteral("Row title");
        record.Author = QStringLiteral("Row author");
        record.Category = QStringLiteral("Row category");
        // The type string is used as given. "PDF" and "pdf" each get their own extension entry.
        record.extensionId = CTFExtensions(&m_database).FindOrAdd(type);
        return record.Insert();
    }
    static QLineEdit* frameEdit(CGetInfoDlg& dialog, const char* name)
    {
        // Looks up a PDF page field by object name and returns null when there is none.
        return dialog.pdfPage()->frame()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
};

struct PageCase
{
    const char* name;
    const char* type;
    // -1 leaves PDFDisplayInfoTab unset. Any other value is stored as that option.
    int option;
    // Expected page count: 3 with the PDF page, 2 without.
    int tabs;
};

class InformationPages : public GetInfoDlgTest, public testing::WithParamInterface<PageCase>
{};

TEST_P(InformationPages, PdfPageForPdfTypesOnly)
{
    const PageCase& c = GetParam();
    if (c.option >= 0)
        options.insert(QStringLiteral("PDFDisplayInfoTab"), c.option);
    // The contents are a PDF in every case, so only the type and the option decide whether the PDF
    // page appears.
    const QList<int> ids = {addTypedFile(QStringLiteral("f.") + QString::fromLatin1(c.type),
                                         QString::fromLatin1(c.type), IntakeTest::smallPdf({}))};
    CGetInfoDlg dialog(ids, context, seams);
    EXPECT_EQ(dialog.tabs()->count(), c.tabs);
    // Index 1, the second page, is current in every case.
    EXPECT_EQ(dialog.tabs()->currentIndex(), 1);
    // The summary title can be edited only when there is no PDF page, and the PDF note shows only
    // when there is one.
    EXPECT_EQ(dialog.summaryPage()->title->isEnabled(), c.tabs == 2);
    EXPECT_EQ(dialog.summaryPage()->pdfNote->isVisibleTo(&dialog), c.tabs == 3);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("f.%1 属性").arg(QString::fromLatin1(c.type)));
}

INSTANTIATE_TEST_SUITE_P(Cases, InformationPages,
                         testing::Values(PageCase{"Pdf", "pdf", -1, 3},
                                         PageCase{"UpperCaseType", "PDF", -1, 3},
                                         PageCase{"OptionOff", "pdf", 0, 2}, PageCase{"Text", "txt", -1, 2}),
                         [](const testing::TestParamInfo<PageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GetInfoDlgTest, CtrlTMovesToTheNextPageAndWraps)
{
    const QList<int> ids = {
        addTypedFile(QStringLiteral("a.pdf"), QStringLiteral("pdf"), IntakeTest::smallPdf({}))};
    CGetInfoDlg dialog(ids, context, seams);
    // From the last of three pages, the next step wraps to 0 and then moves to 1.
    dialog.tabs()->setCurrentIndex(2);
    SelectNextTabPage(dialog.tabs());
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    SelectNextTabPage(dialog.tabs());
    EXPECT_EQ(dialog.tabs()->currentIndex(), 1);
}

TEST_F(GetInfoDlgTest, GeneralPageShowsTheFile)
{
    const QList<int> ids = {addTypedFile(QStringLiteral("one.txt"), QStringLiteral("txt"), "x")};
    CGetInfoDlg dialog(ids, context, seams);
    EXPECT_EQ(dialog.generalPage()->type->text(), QStringLiteral("txt"));
    // The location is the file's folder with a trailing separator.
    EXPECT_EQ(dialog.generalPage()->location->text(), path(QString()) + QLatin1Char('/'));
    EXPECT_EQ(dialog.generalPage()->size->text(), QStringLiteral("1"));
    // Sizes round up to whole clusters: 1 byte takes 4096, while 0 bytes takes none.
    EXPECT_EQ(SizeOnDisk(1, 4096), 4096);
    EXPECT_EQ(SizeOnDisk(0, 4096), 0);
    // A path with no dot is returned whole as its type text.
    EXPECT_EQ(FileTypeText(QStringLiteral("/no/dot")), QStringLiteral("/no/dot"));
}

// Only what changed is stored, with its fill flag; the tag set is stored at OK.
TEST_F(GetInfoDlgTest, OkStoresTheChangedRowAndTags)
{
    const int tag = addTag(QStringLiteral("chosen"));
    const QList<int> ids = {addTypedFile(QStringLiteral("one.txt"), QStringLiteral("txt"), "x")};
    CGetInfoDlg dialog(ids, context, seams);
    dialog.summaryPage()->category->setText(QStringLiteral("新类别"));
    dialog.summaryPage()->comments->setPlainText(QStringLiteral("备注"));
    dialog.batch().tags(0).Add(tag, QStringLiteral("chosen"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only the changed category is flagged for filling; the untouched title is not.
    EXPECT_TRUE(dialog.batch().record(0).fill.category);
    EXPECT_FALSE(dialog.batch().record(0).fill.title);
    const auto stored = row(ids[0]);
    EXPECT_EQ(stored->Category, QStringLiteral("新类别"));
    EXPECT_EQ(stored->Comments, QStringLiteral("备注"));
    EXPECT_EQ(stored->Title, QStringLiteral("Row title"));
    EXPECT_EQ(tagsOf(ids[0]), QStringList{QStringLiteral("chosen")});
}

// The summary page's changed texts and tags go into the document as the several-file dialog
// writes them; a text emptied there is gone from the document. A repository-mode library changes
// its rows only.
TEST_F(GetInfoDlgTest, OkWritesTheChangedTextsAndTagsIntoTheDocument)
{
    const int tag = addTag(QStringLiteral("海滩"));
    struct Case
    {
        int repositoryFlag;
        bool written;
    };
    // Flag 0 writes into the document as well as the row; flag 1 changes only the row.
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        context.repositoryFlag = c.repositoryFlag;
        // Each case gets its own file name, so the second case does not reuse the first one's
        // document.
        const QString name = QStringLiteral("letter%1.docx").arg(c.repositoryFlag);
        ASSERT_TRUE(OrganiseTest::makeDocx(path(name), QStringLiteral("Old title"), QStringLiteral("Ann")));
        const QList<int> ids = {
            addTypedFile(name, QStringLiteral("docx"), OrganiseTest::readFile(path(name)))};
        CGetInfoDlg dialog(ids, context, seams);
        dialog.summaryPage()->title->setText(QStringLiteral("新的标题"));
        // Clearing the author must remove "Ann" from the document when the document is written.
        dialog.summaryPage()->author->clear();
        dialog.batch().tags(0).Add(tag, QStringLiteral("海滩"));
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(row(ids[0])->Title, QStringLiteral("新的标题"));
        EXPECT_EQ(tagsOf(ids[0]), QStringList{QStringLiteral("海滩")});
        const QString core = OrganiseTest::coreXmlOf(path(name));
        EXPECT_EQ(core.contains(QStringLiteral("海滩")), c.written) << core.toStdString();
        EXPECT_EQ(core.contains(QStringLiteral("新的标题")), c.written) << core.toStdString();
        EXPECT_EQ(core.contains(QStringLiteral("Ann")), !c.written) << core.toStdString();
        EXPECT_EQ(core.contains(QStringLiteral("Old title")), !c.written) << core.toStdString();
    }
    // Neither case may have raised a message box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A tag deleted in the picker's "管理标签", picker and manager both cancelled, is no longer shown
// and is not linked again at OK, which left a link to no tag.
TEST_F(GetInfoDlgTest, ATagDeletedFromThePickerIsNotLinkedAgain)
{
    const QList<int> ids = {addTypedFile(QStringLiteral("one.txt"), QStringLiteral("txt"), "x")};
    AddTagToFile(m_database, ids[0], addTag(QStringLiteral("旧")));
    CGetInfoDlg dialog(ids, context, seams);
    ASSERT_EQ(dialog.summaryPage()->tags->text(), QStringLiteral("旧"));
    // The picker opens the tag manager. The manager deletes every tag, and both dialogs are then
    // cancelled.
    runner = [](QDialog& shown) {
        if (auto* picker = qobject_cast<CTagsSelectionDlg*>(&shown)) {
            picker->onManageTags();
            return int(QDialog::Rejected);
        }
        auto* manage = qobject_cast<CManageTagsDlg*>(&shown);
        manage->list()->selectAll();
        manage->onDelete();
        return int(QDialog::Rejected);
    };
    dialog.summaryPage()->editTags();
    EXPECT_TRUE(dialog.summaryPage()->tags->text().isEmpty());
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // No link row is left, not even one to the deleted tag.
    EXPECT_EQ(StoreTest::QueryInt(m_database, "select count(*) from Files_has_Tags"), 0);
}

TEST_F(GetInfoDlgTest, CancelStoresNothing)
{
    const QList<int> ids = {addTypedFile(QStringLiteral("one.txt"), QStringLiteral("txt"), "x")};
    CGetInfoDlg dialog(ids, context, seams);
    dialog.summaryPage()->title->setText(QStringLiteral("changed"));
    dialog.reject();
    EXPECT_EQ(row(ids[0])->Title, QStringLiteral("Row title"));
}

// The PDF page writes the document information into the file before the row is stored.
TEST_F(GetInfoDlgTest, PdfPageWritesTheFileInformation)
{
    if (!IntakeTest::registerPdfComponent())
        GTEST_SKIP() << "no PDF component in this build";
    const QList<int> ids = {
        addTypedFile(QStringLiteral("doc.pdf"), QStringLiteral("pdf"),
                     IntakeTest::smallPdf({{"Title", IntakeTest::pdfString(QStringLiteral("Old"), false)}}))};
    CGetInfoDlg dialog(ids, context, seams);
    ASSERT_NE(dialog.pdfPage(), nullptr);
    EXPECT_EQ(frameEdit(dialog, "title")->text(), QStringLiteral("Old"));
    frameEdit(dialog, "title")->setText(QStringLiteral("新的标题"));
    frameEdit(dialog, "author")->setText(QStringLiteral("Zoë"));
    frameEdit(dialog, "keywords")->setText(QStringLiteral("k1; k2"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString file = path(QStringLiteral("doc.pdf"));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Title")), QStringLiteral("新的标题"));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Author")), QStringLiteral("Zoë"));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Keywords")), QStringLiteral("k1; k2"));
    // The summary page took the PDF texts into the row.
    EXPECT_EQ(row(ids[0])->Title, QStringLiteral("新的标题"));
    EXPECT_EQ(row(ids[0])->Author, QStringLiteral("Zoë"));
}

TEST_F(GetInfoDlgTest, AFailedPdfWriteKeepsTheDialogOpenAndTheRow)
{
    if (!IntakeTest::registerPdfComponent())
        GTEST_SKIP() << "no PDF component in this build";
    const QList<int> ids = {
        addTypedFile(QStringLiteral("doc.pdf"), QStringLiteral("pdf"), IntakeTest::smallPdf({}))};
    CGetInfoDlg dialog(ids, context, seams);
    // The writer always fails. The dialog must then stay open, report the error and store nothing.
    dialog.pdfPage()->writer = [](const QString&, const PdfInfoRecord&) { return false; };
    frameEdit(dialog, "title")->setText(QStringLiteral("never stored"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages, QStringList{QStringLiteral("保存 PDF 信息时出错")});
    EXPECT_EQ(row(ids[0])->Title, QStringLiteral("Row title"));
}

} // namespace
