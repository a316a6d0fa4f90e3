// The tags pane's counts are those of the join of Tags, Files_has_Tags and Files, whatever the
// links hold: also links that another writer left without their file, or with a value that
// names no file, also when a count keeps what it learnt of the links between counts; and the count
// of the whole library reads no file row per link.

#include "StatementLog.h"
#include "TableTestSupport.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Query.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/PaneQueries.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One change applied after the links are set up. Its name becomes the test name, so it must be a
// valid test-name identifier.
struct LinkCase
{
    const char* name;
    // Run on a library of six files (ids 1 to 6), three tags (901 to 903) and a link or two per file.
    const char* change;
};

// Without a change, the counts by name ascending are a (902) 2, b (901) 5, c (903) 2. After
// "LinkLeftByARemovedFile", file 3 drops out of the join, giving a 1, b 4, c 2, even though its
// links remain.
const LinkCase kCases[] = {
    {"Intact", ""},
    {"FileRemovedWithItsLinks",
     "delete from Files_has_Tags where Files_idFile = 3; delete from Files where idFile = 3;"},
    {"LinkLeftByARemovedFile", "delete from Files where idFile = 3;"},
    {"LinkLeftByTheLastFile", "delete from Files where idFile = 6;"},
    {"LinkLeftByTheFirstFile", "delete from Files where idFile = 1;"},
    {"LinkBeyondTheLastFile", "insert into Files_has_Tags values (9, 901);"},
    {"LinkBelowTheFirstFile", "insert into Files_has_Tags values (0, 902);"},
    {"LinkValuedAsAFraction", "insert into Files_has_Tags values (2.5, 901);"},
    {"LinkValuedAsAText", "insert into Files_has_Tags values ('file', 901);"},
    {"LinkToARemovedTag", "delete from Tags where idTag = 902;"},
    {"GapsAndALinkLeft", "delete from Files_has_Tags where Files_idFile = 2; delete from Files where idFile "
                         "in (2, 5);"},
    {"EveryFileRemoved", "delete from Files;"},
};

// Makes gtest print a case by its name rather than as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class TagCounts : public TableTest::Library, public testing::WithParamInterface<LinkCase>
{
protected:
    // The base SetUp opens the library and fills the context. The links are then added, and then
    // the case's change is run.
    void SetUp() override
    {
        TableTest::Library::SetUp();
        addLinkedFiles();
        run(QString::fromLatin1(GetParam().change));
    }

    void addLinkedFiles()
    {
        // On the new, empty Files table, the six bulk files get ids 1 to 6. The collection also
        // names file 9, which does not exist.
        addBulkFiles(6);
        run(QStringLiteral(
            "insert into Tags (idTag, Name) values (901, 'b'), (902, 'a'), (903, 'c');"
            "insert into Files_has_Tags values (1, 901), (2, 901), (3, 901), (4, 901), (2, 902), "
            "(3, 902), (5, 903), (6, 903), (6, 901);"
            "insert into Collections (idCollection, Name) values (907, 'k');"
            "insert into Collections_has_Files values (907, 2), (907, 3), (907, 6), (907, 9);"));
    }

    // The join, as the counts were always read; equal names or counts by the tags' ids.
    QStringList joined(const QString& scope, int sortColumn, bool ascending)
    {
        // The scope is ANDed into the where clause. Column 1 sorts by total and any other column
        // sorts by name.
        return rows(
            QStringLiteral("select Tags.idTag, Tags.Name, count(*) as total from Tags, Files_has_Tags, "
                           "Files where Files_has_Tags.Tags_idTag = Tags.idTag and "
                           "Files_has_Tags.Files_idFile = Files.idFile%1 group by Tags.idTag order "
                           "by %2 %3, Tags.idTag asc;")
                .arg(scope.isEmpty() ? QString() : QStringLiteral(" and ") + scope,
                     sortColumn == 1 ? QStringLiteral("total") : QStringLiteral("Tags.Name"),
                     ascending ? QStringLiteral("asc") : QStringLiteral("desc")));
    }

    // Formats each count as id|name|total so the lines compare directly with joined().
    QStringList counted(quint32 itemData, const BoundSql& criteria, int sortColumn, bool ascending)
    {
        std::vector<PaneQueries::TagCount> counts;
        EXPECT_TRUE(PaneQueries::LoadTagCounts(context(), itemData, criteria, sortColumn, ascending, counts));
        QStringList lines;
        for (const PaneQueries::TagCount& c : counts)
            lines << QStringLiteral("%1|%2|%3").arg(c.idTag).arg(c.name).arg(c.total);
        return lines;
    }

    // Counts through the given connection, with no scope or criteria, by name ascending. The memo
    // carries what earlier counts learnt.
    QStringList countedKeeping(CLibraryDatabase& database, PaneQueries::TagCountMemo& memo)
    {
        std::vector<PaneQueries::TagCount> counts;
        EXPECT_TRUE(PaneQueries::LoadTagCounts(database, BoundSql(), BoundSql(), 0, true, counts, &memo));
        QStringList lines;
        for (const PaneQueries::TagCount& c : counts)
            lines << QStringLiteral("%1|%2|%3").arg(c.idTag).arg(c.name).arg(c.total);
        return lines;
    }
};

TEST_P(TagCounts, AreThoseOfTheJoinWithFilesInEveryOrder)
{
    // Checks all four combinations of sort column and direction.
    for (int sortColumn : {0, 1}) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << "sort " << sortColumn << (ascending ? " asc" : " desc"));
            EXPECT_EQ(counted(CollectionItemData::kAllFiles, BoundSql(), sortColumn, ascending),
                      joined(QString(), sortColumn, ascending));
        }
    }
}

TEST_P(TagCounts, InACollectionOrUnderABrowserValueAreThoseOfTheJoin)
{
    // The collection's item id is its id added to kCollectionOffset.
    const quint32 collection = CollectionItemData::kCollectionOffset + 907;
    EXPECT_EQ(counted(collection, BoundSql(), 0, true),
              joined(QStringLiteral("Files.idFile in (select Files_idFile from Collections_has_Files where "
                                    "Collections_idCollection = 907)"),
                     0, true));
    // A bound parameter excluding file f4 must give the same counts as the literal filter, sorted
    // by total in descending order.
    EXPECT_EQ(counted(CollectionItemData::kAllFiles,
                      BoundSql(QStringLiteral("(Files.Name <> ?)"), {QStringLiteral("f4")}), 1, false),
              joined(QStringLiteral("Files.Name <> 'f4'"), 1, false));
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Links, TagCounts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                             return std::string(info.param.name);
                         });

// Counts made again after a change, by another connection or by the counting one, while the memo
// of the counts before it is kept.
class TagCountsKept : public TagCounts
{
protected:
    // Unlike TagCounts, the change is not applied here; the test runs it between two counts.
    void SetUp() override
    {
        TableTest::Library::SetUp();
        addLinkedFiles();
    }
};

TEST_P(TagCountsKept, AreThoseOfTheJoinAfterAChange)
{
    // A second connection to the same library file, each with its own memo.
    CLibraryDatabase reader;
    ASSERT_TRUE(reader.OpenReader(context()->libraryPath));
    PaneQueries::TagCountMemo readerMemo, ownMemo;
    EXPECT_EQ(countedKeeping(reader, readerMemo), joined(QString(), 0, true));
    EXPECT_EQ(countedKeeping(db(), ownMemo), joined(QString(), 0, true));
    run(QString::fromLatin1(GetParam().change));
    // The counts after the change must match the join whether the writer was the other connection
    // or the counting connection, even though each memo was filled before the change.
    EXPECT_EQ(countedKeeping(reader, readerMemo), joined(QString(), 0, true)) << "another connection wrote";
    EXPECT_EQ(countedKeeping(db(), ownMemo), joined(QString(), 0, true)) << "the counting connection wrote";
    reader.Close();
}

INSTANTIATE_TEST_SUITE_P(Links, TagCountsKept, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                             return std::string(info.param.name);
                         });

class TagCountsPlan : public TableTest::Library
{};

// The plan of every statement the count of the whole library ran.
QStringList plansOf(CLibraryDatabase& database, const QStringList& statements)
{
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text.
    QStringList details;
    for (const QString& text : statements) {
        CppSQLite3Query plan =
            CppSQLite3Statement(database.db(), QStringLiteral("explain query plan ") + text).Query();
        for (; !plan.Eof(); plan.NextRow())
            details << plan.ColumnText(3);
    }
    return details;
}

TEST_F(TagCountsPlan, OfTheWholeLibraryLooksUpNoFilePerLink)
{
    const int first = addBulkFiles(50);
    // Tags alternate by parity: even ids link to 901 and odd ids link to 902.
    run(QStringLiteral("insert into Tags (idTag, Name) values (901, 'a'), (902, 'b');"
                       "insert into Files_has_Tags select idFile, 901 + idFile % 2 from Files;"));
    // The plan is checked on the intact library, and then after file 7 and its links are removed.
    for (const char* change :
         {"", "delete from Files_has_Tags where Files_idFile = 7; delete from Files where "
              "idFile = 7;"}) {
        run(QString::fromLatin1(change));
        // Records the statements LoadTagCounts runs, so their plans can be examined afterwards.
        StatementLog log(db().db().handle());
        std::vector<PaneQueries::TagCount> counts;
        ASSERT_TRUE(PaneQueries::LoadTagCounts(context(), CollectionItemData::kAllFiles, BoundSql(), 0, true,
                                               counts));
        ASSERT_EQ(counts.size(), 2u);
        // Only statements containing "as total" are planned, which are the counting statements.
        const QStringList plans = plansOf(db(), log.wholeContaining(QStringLiteral("as total")));
        ASSERT_FALSE(plans.isEmpty());
        // The tag-side index must be used exactly once, and no plan line may name the Files table
        // as a whole word.
        EXPECT_TRUE(plans.filter(QStringLiteral("Files_has_Tags_byTag")).size() == 1)
            << plans.join('\n').toStdString();
        EXPECT_TRUE(plans.filter(QRegularExpression(QStringLiteral("\\bFiles\\b"))).isEmpty())
            << change << plans.join('\n').toStdString();
    }
    // The bulk ids start at 1, so file 7 existed for the second pass to remove.
    EXPECT_EQ(first, 1);
}

} // namespace
