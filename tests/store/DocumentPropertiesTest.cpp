/*
 * Tests reading document properties into library rows and writing them back into PDF files, using
 * the PDF component registered once for the suite. Files are made in a temporary folder and added
 * or imported into a temporary library through a recording host. The checks compare stored rows
 * with SQL, read PDFs back through the component, and inspect one written file with the qpdf tool.
 * Some tests change host options or special folders before adding, because intake reads them
 * during the add.
 */
#include "store/properties/DocumentProperties.h"
#include "StoreTestSupport.h"
#include "pdf/binding/PdfProperties.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/properties/AutoMetadata.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using StoreTest::QueryRows;

namespace {

class DocumentPropertiesTest : public ::testing::Test
{
protected:
    // Registered once per suite. Without the component every test is skipped in SetUp.
    static void SetUpTestSuite() { s_component = IntakeTest::registerPdfComponent(); }

    void SetUp() override
    {
        if (!s_component)
            GTEST_SKIP() << "the PDF component library is not built";
        ASSERT_TRUE(library.open());
        context.database = &library.db();
        context.specialFolders = &specialFolders;
        IntakeTest::wire(context, host);
    }

    QString make(const QString& name, const QByteArray& content)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(IntakeTest::writeFile(path, content));
        return path;
    }
    // The title is always written, and author and keywords only when non-empty. The author is
    // always single-byte, while the title and keywords follow the utf16 flag.
    static QByteArray pdf(const QString& title, bool utf16, const QString& author = QString(),
                          const QString& keywords = QString())
    {
        QList<QPair<QByteArray, QByteArray>> info = {{"Title", IntakeTest::pdfString(title, utf16)}};
        if (!author.isEmpty())
            info.append({"Author", IntakeTest::pdfString(author, false)});
        if (!keywords.isEmpty())
            info.append({"Keywords", IntakeTest::pdfString(keywords, utf16)});
        return IntakeTest::smallPdf(info);
    }
    PdfInfoRecord readBack(const QString& path)
    {
        PdfInfoRecord info;
        EXPECT_TRUE(ReadPdfProperties(path, info));
        return info;
    }
    QStringList rows(const QString& sql) { return QueryRows(library.db(), sql); }

    static inline bool s_component = false;
    StoreTest::TempLibrary library;
    RecordingHost host;
    QStringList specialFolders;
    LibraryContext context;
    QTemporaryDir files;
};

TEST_F(DocumentPropertiesTest, PdfInformationInBothEncodingsAndAnyLetterCase)
{
    const QString utf16 =
        make(QStringLiteral("a.pdf"),
             pdf(QStringLiteral("年度报告"), true, QStringLiteral("Müller"), QStringLiteral("预算; 2026")));
    // An upper-case extension and a single-byte title. With no author the row's Author is empty,
    // giving "Café|".
    const QString latin = make(QStringLiteral("B.PDF"), pdf(QStringLiteral("Café"), false));
    CTFiles record(&context);
    QList<int> ids;
    ASSERT_EQ(AddFiles(record, &ids, {utf16, latin}), 2);
    EXPECT_EQ(rows(QStringLiteral("select Title, Author from Files order by idFile")),
              (QStringList{QStringLiteral("年度报告|Müller"), QStringLiteral("Café|")}));
    // The keywords "预算; 2026" become two tags, listed here in name order.
    EXPECT_EQ(rows(QStringLiteral("select Tags.Name from Tags, Files_has_Tags where idTag = Tags_idTag and "
                                  "Files_idFile = %1 order by Tags.Name")
                       .arg(ids[0])),
              (QStringList{QStringLiteral("2026"), QStringLiteral("预算")}));
}

TEST_F(DocumentPropertiesTest, RepositoryCopiesAreReadAndTheSourcesLeftAlone)
{
    const QString source =
        make(QStringLiteral("in/r.pdf"), pdf(QStringLiteral("Copied"), true, QStringLiteral("Zoë")));
    // Built with the same arguments as the source, so the source can be compared byte for byte
    // after the import.
    const QByteArray original = pdf(QStringLiteral("Copied"), true, QStringLiteral("Zoë"));
    context.repositoryFlag = 1;
    RepositoryInfo info;
    info.context = &context;
    info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
    AddFileOptions options;
    options.texts.given.subject = true;
    options.texts.subject = QStringLiteral("Given");
    ASSERT_EQ(ImportFilesToRepository({source}, &options, info, true), 1);
    EXPECT_EQ(rows(QStringLiteral("select Title, Author, Subject from Files")),
              QStringList{QStringLiteral("Copied|Zoë|Given")});
    // The given subject went into the copy, never into the user's own file.
    EXPECT_EQ(readBack(info.folder + QStringLiteral("000001_r.pdf")).Subject, QStringLiteral("Given"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    // Importing the same source a second time adds nothing.
    EXPECT_EQ(ImportFilesToRepository({source}, &options, info, true), 0);
}

// The document's keywords give the new row a tag that the old row also had: it stays linked once.
TEST_F(DocumentPropertiesTest, ReimportWithAKeywordTagTheOldRowHad)
{
    const QString path =
        make(QStringLiteral("k.pdf"), pdf(QStringLiteral("K"), false, QString(), QStringLiteral("kept")));
    CTFiles record(&context);
    QList<int> ids;
    ASSERT_EQ(AddFiles(record, &ids, {path}), 1);
    QList<int> newIds;
    ASSERT_EQ(ReimportFile(record, {path}, &newIds), 1);
    // Only the new row remains, and the "kept" tag from its keywords is linked to it once.
    EXPECT_EQ(
        rows(QStringLiteral("select Files_idFile, Name from Files_has_Tags, Tags where idTag = Tags_idTag")),
        QStringList{QStringLiteral("%1|kept").arg(newIds.value(0))});
    EXPECT_EQ(rows(QStringLiteral("select idFile from Files")),
              QStringList{QString::number(newIds.value(0))});
}

// What the library alone holds of a PDF (its name, category, comments, time of adding, tags and
// collections) outlives both roads that read the changed file again: the re-import of the PDF
// window and the refresh after a tag was written into the file.
TEST_F(DocumentPropertiesTest, ReadingAChangedPdfAgainKeepsWhatOnlyTheLibraryHolds)
{
    const QString path = make(QStringLiteral("p.pdf"), pdf(QStringLiteral("Old"), false));
    CTFiles record(&context);
    QList<int> ids;
    ASSERT_EQ(AddFiles(record, &ids, {path}), 1);
    // Links the file to one new collection and one new tag. RunScript returns an empty string on
    // success.
    ASSERT_EQ(
        StoreTest::RunScript(
            library.db(),
            QStringLiteral("insert into Collections values (NULL, 'Mine', NULL, -1);"
                           "insert into Tags values (NULL, 'mine', NULL);"
                           "insert into Collections_has_Files select max(idCollection), %1 from Collections;"
                           "insert into Files_has_Tags select %1, max(idTag) from Tags;")
                .arg(ids[0])),
        QString());
    // Given to the row before each road, so that each one shows what it keeps by itself.
    auto giveLibraryFields = [&] {
        // Puts values that only the library holds on the row, so each road must keep them itself.
        return StoreTest::RunScript(library.db(),
                                    QStringLiteral("update Files set Name = '报告.pdf', Category = '财务', "
                                                   "Comments = '第二稿', AddedHi = 7, AddedLo = 8;"));
    };
    const QString kept = QStringLiteral("报告.pdf|财务|第二稿|7|8");
    const QString fields =
        QStringLiteral("select Title, Name, Category, Comments, AddedHi, AddedLo from Files");

    ASSERT_EQ(giveLibraryFields(), QString());
    ASSERT_TRUE(IntakeTest::writeFile(path, pdf(QStringLiteral("New"), false)));
    QList<int> newIds;
    ASSERT_EQ(ReimportFile(record, {path}, &newIds), 1);
    EXPECT_EQ(rows(QStringLiteral("select idFile from Files")),
              QStringList{QString::number(newIds.value(0))});
    // The title comes from the changed file and the library's own fields are kept.
    EXPECT_EQ(rows(fields), QStringList{QStringLiteral("New|") + kept});
    EXPECT_EQ(
        rows(QStringLiteral("select (select count(*) from Collections_has_Files where Files_idFile = "
                            "idFile), (select group_concat(Name) from Tags, Files_has_Tags where idTag = "
                            "Tags_idTag and Files_idFile = idFile) from Files")),
        QStringList{QStringLiteral("1|mine")});

    // A tag written into the file as its keywords: the row is refreshed from the changed file.
    ASSERT_EQ(giveLibraryFields(), QString());
    ASSERT_TRUE(
        IntakeTest::writeFile(path, pdf(QStringLiteral("Newer"), false, QString(), QStringLiteral("mine"))));
    CTFiles row(&context);
    ASSERT_TRUE(row.SelectByID(newIds.value(0)) && row.rowLoaded());
    row.FinishQuery();
    // The refresh reads the document information from the file into the row through the callback.
    // The Update below stores it.
    row.RefreshFromDisk([](CTFiles& r) { ReadDocumentInfo(r, IntakeTest::properties()); });
    ASSERT_TRUE(row.Update());
    EXPECT_EQ(rows(fields), QStringList{QStringLiteral("Newer|") + kept});
}

// The document information as qpdf writes it out uncompressed.
QByteArray QpdfText(const QString& path)
{
    // QDF mode with object streams disabled, written to standard output, so the information
    // dictionary's keys appear as plain text.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                                        path, QStringLiteral("-")});
    // On a timeout this message is returned, and it fails the "%PDF-" check in the test.
    if (!qpdf.waitForFinished(30000))
        return "qpdf did not finish";
    return qpdf.readAllStandardOutput();
}

// Given properties are written into a PDF file only where they say something new; a given
// property left empty is removed from the file.
TEST_F(DocumentPropertiesTest, WritesOnlyGivenPropertiesIntoPdfFiles)
{
    const QString path =
        make(QStringLiteral("w.pdf"), pdf(QStringLiteral("Old title"), false, QStringLiteral("Ann")));
    CTFiles record(&context);
    record.Path = path;
    // Only properties with a fill flag are considered, so with no flags nothing is written.
    EXPECT_FALSE(WriteSummaryProperties(record, IntakeTest::properties())); // nothing flagged
    record.fill.title = true;
    record.Title = QStringLiteral("Old title");
    EXPECT_FALSE(WriteSummaryProperties(record, IntakeTest::properties())); // nothing new

    record.Title = QStringLiteral("新标题");
    EXPECT_TRUE(WriteSummaryProperties(record, IntakeTest::properties()));
    PdfInfoRecord after = readBack(path);
    EXPECT_EQ(after.Title, QStringLiteral("新标题"));
    EXPECT_EQ(after.Author, QStringLiteral("Ann")); // not flagged: it stays

    // The title stays flagged but is now empty, and the author is flagged and empty, so both are
    // removed from the file.
    record.Title.clear();
    record.fill.author = true;
    record.Author.clear();
    EXPECT_TRUE(WriteSummaryProperties(record, IntakeTest::properties()));
    after = readBack(path);
    EXPECT_TRUE(after.Title.isEmpty());
    EXPECT_TRUE(after.Author.isEmpty());
    const QByteArray text = QpdfText(path);
    ASSERT_TRUE(text.startsWith("%PDF-")) << text.left(200).toStdString();
    // qpdf shows the key is gone from the file, not only empty to the component's reader.
    EXPECT_FALSE(text.contains("/Title")) << "an independent reader still finds the old title";
    EXPECT_FALSE(text.contains("/Author"));
}

TEST_F(DocumentPropertiesTest, OtherFilesAreNeverWrittenInto)
{
    const QString text = make(QStringLiteral("n.txt"), "keep me");
    const QDateTime modified = QFileInfo(text).lastModified();
    CTFiles record(&context);
    record.Path = text;
    // Flags and a title are set, but the file is plain text and is not written.
    record.fill.title = record.fill.author = record.fill.tags = true;
    record.Title = QStringLiteral("T");
    EXPECT_FALSE(WriteSummaryProperties(record, IntakeTest::properties()));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    EXPECT_EQ(QFileInfo(text).lastModified(), modified);
    EXPECT_FALSE(ReadDocumentInfo(record, IntakeTest::properties())); // no property storage in a text file
    EXPECT_TRUE(record.Title.isEmpty());
}

TEST_F(DocumentPropertiesTest, AutomaticMetadataFromNameUserAndFolders)
{
    // Two special folders: Documents and the temporary root itself.
    specialFolders = {files.path() + QStringLiteral("/Documents/"), files.path() + QStringLiteral("/")};
    const QString inDocuments = make(QStringLiteral("Documents/Taxes/2026/receipt.txt"), "x");
    const QString beside = make(QStringLiteral("Documents2/x/plan.txt"), "x");
    const QString titled = make(QStringLiteral("Documents/titled.pdf"), pdf(QStringLiteral("Kept"), false));
    for (const char* key :
         {"AutoGenerateTitle", "AutoGenerateAuthor", "AutoGenerateTags", "AutoGenerateSubject"})
        host.options.insert(QString::fromLatin1(key), 1);
    CTFiles record(&context);
    ASSERT_EQ(AddFiles(record, nullptr, {inDocuments, beside, titled}), 3);
    const QString login = LoginName();
    // Titles come from the file names unless the PDF has one ("Kept"), and authors are the login
    // name. The subjects traced here are "2026" for receipt, "x" for plan and empty for titled.
    EXPECT_EQ(rows(QStringLiteral("select Title, Author, Subject from Files order by idFile")),
              (QStringList{QStringLiteral("receipt|%1|2026").arg(login),
                           QStringLiteral("plan|%1|x").arg(login), QStringLiteral("Kept|%1|").arg(login)}));
    // File 2's tags are its folders below the root, "Documents2" and "x".
    EXPECT_EQ(rows(QStringLiteral("select Tags.Name from Tags, Files_has_Tags where idTag = Tags_idTag and "
                                  "Files_idFile = 2 order by Tags.Name")),
              (QStringList{QStringLiteral("Documents2"), QStringLiteral("x")}));
    EXPECT_EQ(readBack(titled).Author, login); // generated properties go into the PDF file

    // With overwriting allowed, the generated title "other" replaces the PDF's own title
    // "Replaced" on row 4.
    host.options.insert(QStringLiteral("AutoGenerateDontOverwrite"), 0);
    const QString other = make(QStringLiteral("Documents/other.pdf"), pdf(QStringLiteral("Replaced"), false));
    ASSERT_EQ(AddFiles(record, nullptr, {other}), 1);
    EXPECT_EQ(rows(QStringLiteral("select Title from Files where idFile = 4")),
              QStringList{QStringLiteral("other")});
}

} // namespace
