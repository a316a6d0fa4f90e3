/*
 * Tests how repository file names are built and how small value helpers behave. The
 * RepositoryNames fixture points a RepositoryInfo at a folder under the library's data folder and
 * creates files there, so that MakeFileName must skip names that are taken; FileNameCandidate
 * gives the names MakeFileName tries in turn. Further tests check that AddFileOptions copies do
 * not share state and that FormatSql fills values in one pass and throws on a mismatch between the
 * statement and its values.
 */
#include "TableTestSupport.h"
#include "store/intake/AddFileOptions.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/RepositoryInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class RepositoryNames : public TableTest::Library
{
protected:
    void SetUp() override
    {
        TableTest::Library::SetUp();
        m_info.context = context();
        // The context must be set before SetFolder, and the folder has to lie under the library's
        // data folder for MakeFileName to create it.
        ASSERT_TRUE(m_info.SetFolder(m_library.home().dataFolder() + QStringLiteral("Repository/Lib/")));
    }

    void touch(const QString& name)
    {
        // An empty file under the repository folder is enough to mark the name as taken.
        QFile file(m_info.folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    RepositoryInfo m_info;
};

TEST_F(RepositoryNames, NumberAndNameWithACounterWhileTaken)
{
    struct Case
    {
        QString source;
        int number;
        QStringList existing;
        QString expected;
    };
    // The number is padded to six digits (7 gives "000007") and longer numbers are kept whole;
    // "(n)" goes before the extension. Files touched in one case stay for the next, so in the
    // fourth case both "000012_report.pdf" and "000012_report(1).pdf" are taken and the result is
    // "(2)".
    const Case cases[] = {
        {QStringLiteral("a.pdf"), 7, {}, QStringLiteral("000007_a.pdf")},
        {QStringLiteral("a.pdf"), 1234567, {}, QStringLiteral("1234567_a.pdf")},
        {QStringLiteral("report.pdf"),
         12,
         {QStringLiteral("000012_report.pdf")},
         QStringLiteral("000012_report(1).pdf")},
        {QStringLiteral("report.pdf"),
         12,
         {QStringLiteral("000012_report(1).pdf")},
         QStringLiteral("000012_report(2).pdf")},
        {QStringLiteral("a"), 7, {QStringLiteral("000007_a")}, QStringLiteral("000007_a(1)")},
        {QStringLiteral("年报 2010.tar.gz"), 3, {}, QStringLiteral("000003_年报 2010.tar.gz")},
    };
    for (const Case& c : cases) {
        for (const QString& name : c.existing)
            touch(name);
        EXPECT_EQ(m_info.MakeFileName(c.source, c.number), m_info.folder + c.expected)
            << qPrintable(c.expected);
    }
    // The first two cases touch nothing, so the folder that later cases write into is the one
    // MakeFileName created.
    EXPECT_TRUE(QDir(m_info.folder).exists());
}

// The names one after the other, as a run that checks each name itself tries them.
TEST_F(RepositoryNames, CandidatesAreTheNamesTriedInTurn)
{
    struct Case
    {
        QString source;
        int counter;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("report.pdf"), 0, QStringLiteral("000012_report.pdf")},
        {QStringLiteral("report.pdf"), 1, QStringLiteral("000012_report(1).pdf")},
        {QStringLiteral("report.pdf"), 12, QStringLiteral("000012_report(12).pdf")},
        {QStringLiteral("a"), 2, QStringLiteral("000012_a(2)")},
        {QStringLiteral("年报 2010.tar.gz"), 1, QStringLiteral("000012_年报 2010.tar(1).gz")},
    };
    for (const Case& c : cases) {
        // Counter 0 adds no suffix; "(n)" goes only before the last extension, so "年报 2010.tar.gz"
        // with counter 1 gives "年报 2010.tar(1).gz".
        EXPECT_EQ(m_info.FileNameCandidate(c.source, 12, c.counter), m_info.folder + c.expected)
            << qPrintable(c.expected);
    }
    // The first free one is what MakeFileName gives.
    ASSERT_TRUE(QDir().mkpath(m_info.folder));
    touch(QStringLiteral("000012_report.pdf"));
    touch(QStringLiteral("000012_report(1).pdf"));
    // With counters 0 and 1 taken, MakeFileName returns the counter-2 candidate, and that file has
    // not been created.
    EXPECT_EQ(m_info.MakeFileName(QStringLiteral("report.pdf"), 12),
              m_info.FileNameCandidate(QStringLiteral("report.pdf"), 12, 2));
    EXPECT_FALSE(QFileInfo::exists(m_info.FileNameCandidate(QStringLiteral("report.pdf"), 12, 2)));
    m_info.SetFolder(QString());
    // With no folder set, no candidate name can be made.
    EXPECT_EQ(m_info.FileNameCandidate(QStringLiteral("a.pdf"), 1, 0), QString());
}

TEST_F(RepositoryNames, NumberMinusOneIsTheNextFileId)
{
    addFile(QStringLiteral("/a"));
    addFile(QStringLiteral("/b"));
    // Number -1 takes the next file id; after two added files it is 3, giving "000003_c.pdf".
    EXPECT_EQ(m_info.MakeFileName(QStringLiteral("c.pdf"), -1),
              m_info.folder + QStringLiteral("000003_c.pdf"));
}

TEST_F(RepositoryNames, AFolderOutsideTheAllowedOnesIsNotMade)
{
    QTemporaryDir elsewhere;
    // A folder outside the allowed ones gets neither a name nor a created directory, and an empty
    // folder also yields an empty name.
    m_info.SetFolder(elsewhere.path() + QStringLiteral("/made by a library file/"));
    EXPECT_EQ(m_info.MakeFileName(QStringLiteral("a.pdf"), 1), QString());
    EXPECT_FALSE(QDir(m_info.folder).exists());
    m_info.SetFolder(QString());
    EXPECT_EQ(m_info.MakeFileName(QStringLiteral("a.pdf"), 1), QString());
}

TEST(AddFileOptions, CopiesAreIndependent)
{
    AddFileOptions options;
    EXPECT_EQ(options.collectionValue, -1);
    EXPECT_EQ(options.collectionOffset, 0);
    EXPECT_FALSE(options.texts.given.any());
    options.collectionValue = 5;
    options.collectionOffset = 1;
    options.acceptedTypes.Add(4, QStringLiteral("pdf"));
    options.texts.given.tags = true;
    options.texts.tags = QStringLiteral("a;b");

    AddFileOptions copy = options;
    copy.acceptedTypes.Add(23, QStringLiteral("docx"));
    copy.texts.tags.clear();
    // The copy keeps the values that were set: 5 - 1 = 4.
    EXPECT_EQ(copy.collectionValue - copy.collectionOffset, 4);
    EXPECT_TRUE(copy.texts.given.tags);
    // Types added to the copy, and tags cleared in it, leave the original's one type and its tag
    // text unchanged.
    EXPECT_EQ(options.acceptedTypes.Count(), 1);
    EXPECT_EQ(options.acceptedTypes.names, QStringList{QStringLiteral("pdf")});
    EXPECT_EQ(options.texts.tags, QStringLiteral("a;b"));
}

TEST(FormatSql, PlacesValuesInOnePass)
{
    struct Case
    {
        QString got;
        QString expected;
    };
    const Case cases[] = {
        {FormatSql("select %d, %u, '%s'", {-5, quint32(4000000000u), QStringLiteral("O'Brien")}),
         QStringLiteral("select -5, 4000000000, 'O''Brien'")},
        {FormatSql("%u", {-1}), QStringLiteral("4294967295")},
        {FormatSql("LIKE '%%%s%%'", {QStringLiteral("%s %d %1")}), QStringLiteral("LIKE '%%s %d %1%'")},
        {FormatSql("where %s", {SqlArg::Raw(QStringLiteral("a = 'b'"))}), QStringLiteral("where a = 'b'")},
        {FormatSql("no values", {}), QStringLiteral("no values")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(FormatSql, AStatementThatDoesNotFitItsValuesThrows)
{
    // Too few values, too many values, a text for %d, a number for %s, and a trailing lone % all
    // throw.
    EXPECT_THROW(FormatSql("%d %d", {1}), CppSQLite3Exception);
    EXPECT_THROW(FormatSql("%d", {1, 2}), CppSQLite3Exception);
    EXPECT_THROW(FormatSql("%d", {QStringLiteral("1")}), CppSQLite3Exception);
    EXPECT_THROW(FormatSql("'%s'", {1}), CppSQLite3Exception);
    EXPECT_THROW(FormatSql("50%", {}), CppSQLite3Exception);
}

} // namespace
