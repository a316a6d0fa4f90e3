/*
 * Checks the SQL the file-list query composers build and the rows and order the list filler
 * returns. The golden tests compose a statement from a FileListFilter into a CSelectBuilder and
 * compare its shown text with an exact string made of one fixed head and a per-case tail. The
 * FileListNameOrder fixture fills a real library database and compares the ids FillFileEntries
 * lists with an id query ordered by the PELLAM_NAMES collation, so the expected order always comes
 * from the same collation the list is meant to use.
 */
#include "store/tables/FileListQuery.h"

#include "BrowserTestHost.h"
#include "LibraryFixture.h"
#include "ShownSql.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Query.h"
#include "store/tables/FileListRows.h"
#include "store/tables/PaneQueries.h"
#include "store/tables/SelectBuilder.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>

namespace {

// A correlated scalar subquery that joins a file's tag names with "; " into one column, TagsStr,
// which the tags sort column orders by.
const QString kTags = QStringLiteral(
    "(select group_concat(Tags.Name,'; ') from Tags, Files_has_Tags where Files_has_Tags.Files_idFile = "
    "Files.idFile and Files_has_Tags.Tags_idTag = Tags.idTag) as TagsStr");
// The same for the file's collection names, giving CollectionsStr; sort column 5 orders by it.
const QString kColls = QStringLiteral(
    "(select group_concat(Collections.Name,'; ') from Collections, Collections_has_Files where "
    "Collections_has_Files.Files_idFile = Files.idFile and Collections_has_Files.Collections_idCollection = "
    "Collections.idCollection) as CollectionsStr");
// Every list statement starts with these three columns; a case's tail supplies everything from
// "from" on.
const QString kHead =
    QStringLiteral("select Files.idFile, ") + kTags + QStringLiteral(", ") + kColls + QLatin1Char(' ');

// One golden case: a filter and the exact statement text it must produce.
struct Case
{
    // Also the test name, once every character other than a letter or digit becomes an underscore.
    const char* name;
    FileListFilter filter;
    // The statement after the three columns ("from ...").
    const char* tail;
};

// A default filter with only the pane item set: 0x30001 lists all files, 0x3000n a type group n,
// 0x4000n a recent list, and, as the cases show, item 6 gives collection 5.
FileListFilter With(quint32 item)
{
    FileListFilter f;
    f.itemData = item;
    return f;
}
// A default filter with only the search set; field 0 searches every text field, and tagsListed
// adds the tag names to that search.
FileListFilter Search(int field, bool tagsListed, const char* text)
{
    FileListFilter f;
    f.searchField = field;
    f.tagsListed = tagsListed;
    f.searchText = QString::fromUtf8(text);
    return f;
}
// A default filter with only the sort column and direction set.
FileListFilter Sorted(int column, bool ascending)
{
    FileListFilter f;
    f.sortColumn = column;
    f.ascending = ascending;
    return f;
}

// Items outside the known ranges, including 1 and 0xFFFF, fall back to all files. The default
// order is by collated name with idFile breaking ties in the same direction, and the recent lists
// add a hi/lo time pair before it and stop at 25 rows. A search doubles each quote, so O'Brien
// becomes 'O''Brien'. The all-field search groups by idFile, as a tag join can repeat a file. Text
// columns sort by lower() under the collation, while times and size sort by their hi and lo
// halves. Column 16 falls back to the name order.
const Case kCases[] = {
    {"all files", With(0x30001),
     "from Files order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"unknown item", With(0x50000),
     "from Files order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"item 1 is no collection", With(1),
     "from Files order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"item 0xFFFF is no collection", With(0xFFFF),
     "from Files order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"documents group", With(0x30002),
     "from Files, FExtensions where (FExtensions.MFilters_idMfilter = 2 and Files.FExtensions_idFExtension = "
     "FExtensions.idFExtension) order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"other group", With(0x30007),
     "from Files, FExtensions where (FExtensions.MFilters_idMfilter = 7 and Files.FExtensions_idFExtension = "
     "FExtensions.idFExtension) order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"collection 5", With(6),
     "from Files, Collections_has_Files where (Collections_has_Files.Collections_idCollection = 5 and "
     "Collections_has_Files.Files_idFile = Files.idFile) order by Files.Name collate PELLAM_NAMES asc, "
     "Files.idFile asc ;"},
    {"last collection id", With(0xFFFE),
     "from Files, Collections_has_Files where (Collections_has_Files.Collections_idCollection = 65533 and "
     "Collections_has_Files.Files_idFile = Files.idFile) order by Files.Name collate PELLAM_NAMES asc, "
     "Files.idFile asc ;"},
    {"last modified", With(0x40002),
     "from Files order by Files.ModifiedHi desc, Files.ModifiedLo desc, Files.Name collate PELLAM_NAMES asc, "
     "Files.idFile asc limit 25 ;"},
    {"last added", With(0x40003),
     "from Files order by Files.AddedHi desc, Files.AddedLo desc, Files.Name collate PELLAM_NAMES asc, "
     "Files.idFile asc limit 25 ;"},
    {"search all fields, no tags listed", Search(0, false, "O'Brien"),
     "from Files where ((Files.Name LIKE '%O''Brien%') or (Files.Title LIKE '%O''Brien%') or (Files.Author "
     "LIKE "
     "'%O''Brien%') or (Files.Subject LIKE '%O''Brien%') or (Files.Comments LIKE '%O''Brien%')) group by "
     "Files.idFile order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"search all fields, tags listed", Search(0, true, "x"),
     "from Files, Files_has_Tags where ((Files.Name LIKE '%x%') or (Files.Title LIKE '%x%') or (Files.Author "
     "LIKE '%x%') or (Files.Subject LIKE '%x%') or (Files.Comments LIKE '%x%') or "
     "(Files_has_Tags.Files_idFile "
     "= Files.idFile and Files_has_Tags.Tags_idTag in (select Tags.idTag from Tags where Tags.Name LIKE "
     "'%x%'))) group by Files.idFile order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"search title", Search(1, true, "a"),
     "from Files where Files.Title LIKE '%a%' order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc "
     ";"},
    {"search author", Search(2, false, "a"),
     "from Files where Files.Author LIKE '%a%' order by Files.Name collate PELLAM_NAMES asc, Files.idFile "
     "asc ;"},
    {"search subject", Search(3, false, "a"),
     "from Files where Files.Subject LIKE '%a%' order by Files.Name collate PELLAM_NAMES asc, Files.idFile "
     "asc ;"},
    {"search tags", Search(4, false, "a"),
     "from Files, Files_has_Tags where Files_has_Tags.Files_idFile = Files.idFile and "
     "Files_has_Tags.Tags_idTag "
     "in (select Tags.idTag from Tags where Tags.Name LIKE '%a%') order by Files.Name collate PELLAM_NAMES "
     "asc, Files.idFile asc ;"},
    {"search field 9 adds nothing", Search(9, false, "a"),
     "from Files order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"empty search adds nothing", Search(0, true, ""),
     "from Files order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
    {"sort title desc", Sorted(1, false),
     "from Files order by lower(Files.Title) collate PELLAM_NAMES desc ;"},
    {"sort author", Sorted(2, true), "from Files order by lower(Files.Author) collate PELLAM_NAMES asc ;"},
    {"sort subject", Sorted(3, true), "from Files order by lower(Files.Subject) collate PELLAM_NAMES asc ;"},
    {"sort tags", Sorted(4, true), "from Files order by lower(TagsStr) collate PELLAM_NAMES asc ;"},
    {"sort collections", Sorted(5, false),
     "from Files order by lower(CollectionsStr) collate PELLAM_NAMES desc ;"},
    {"sort type", Sorted(6, true), nullptr},
    {"sort size desc", Sorted(7, false), "from Files order by Files.SizeHi desc, Files.SizeLo desc ;"},
    {"sort category", Sorted(8, true),
     "from Files order by lower(Files.Category) collate PELLAM_NAMES asc ;"},
    {"sort path", Sorted(9, true), "from Files order by lower(Files.Path) collate PELLAM_NAMES asc ;"},
    {"sort created", Sorted(10, true), "from Files order by Files.CreatedHi asc, Files.CreatedLo asc ;"},
    {"sort modified", Sorted(11, false),
     "from Files order by Files.ModifiedHi desc, Files.ModifiedLo desc ;"},
    {"sort added", Sorted(12, true), "from Files order by Files.AddedHi asc, Files.AddedLo asc ;"},
    {"sort accessed", Sorted(13, true), "from Files order by Files.AccessedHi asc, Files.AccessedLo asc ;"},
    {"sort attributes", Sorted(14, false), "from Files order by Files.Attributes desc ;"},
    {"sort comments", Sorted(15, true),
     "from Files order by lower(Files.Comments) collate PELLAM_NAMES asc ;"},
    {"sort 16 is by name", Sorted(16, false),
     "from Files order by Files.Name collate PELLAM_NAMES desc, Files.idFile desc ;"},
};

// Runs GivesTheExactStatement once for each entry of kCases.
class FileListQueryGolden : public ::testing::TestWithParam<Case>
{};

// Composes with no library context, so no option read by the incomplete-properties item is
// involved.
TEST_P(FileListQueryGolden, GivesTheExactStatement)
{
    // Kept alive for the whole test, as every golden test here does, while the composer runs.
    BrowserTestHost host;
    const Case& c = GetParam();
    CSelectBuilder builder;
    ComposeFileListQuery(builder, c.filter, nullptr);
    QString expected;
    // A null tail marks the type column, which differs from the head itself and so cannot be
    // expressed as a tail.
    if (c.tail) {
        expected = kHead + QString::fromUtf8(c.tail);
    } else {
        // The type column adds its own column, table and condition.
        expected = QStringLiteral("select Files.idFile, ") + kTags + QStringLiteral(", ") + kColls +
                   QStringLiteral(", FExtensions.Name from Files, FExtensions where "
                                  "Files.FExtensions_idFExtension = FExtensions.idFExtension order by "
                                  "lower(FExtensions.Name) collate PELLAM_NAMES asc ;");
    }
    // Compared as std::string so a failure prints both statements in full.
    EXPECT_EQ(ShownSql(builder.Build()).toStdString(), expected.toStdString());
}

// gtest accepts only letters, digits and underscores in a test name, so "search all fields, no
// tags listed" becomes "search_all_fields__no_tags_listed".
INSTANTIATE_TEST_SUITE_P(Filters, FileListQueryGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

// Every filter at once: the conditions join with "and" in the order collection, browser pane, tags
// pane, search. Files_has_Tags is named once in "from" although both the tags criteria and the tag
// search need it. Sort column 7 ascending orders by size.
TEST(FileListQuery, FiltersCombineInTheirOrderAndAddEachTextOnce)
{
    BrowserTestHost host;
    FileListFilter f;
    f.itemData = 6; // collection 5
    f.browserCriteria = QStringLiteral("(Files.Author = 'Li')");
    f.tagsCriteria =
        QStringLiteral("(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag = 3)");
    f.searchField = 0;
    f.tagsListed = true;
    f.searchText = QStringLiteral("q");
    f.sortColumn = 7;
    f.ascending = true;
    CSelectBuilder builder;
    ComposeFileListQuery(builder, f, nullptr);
    const QString expected =
        kHead +
        QStringLiteral(
            "from Files, Collections_has_Files, Files_has_Tags where "
            "(Collections_has_Files.Collections_idCollection "
            "= 5 and Collections_has_Files.Files_idFile = Files.idFile) and (Files.Author = 'Li') and "
            "(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag = 3) and ((Files.Name "
            "LIKE "
            "'%q%') or (Files.Title LIKE '%q%') or (Files.Author LIKE '%q%') or (Files.Subject LIKE '%q%') "
            "or "
            "(Files.Comments LIKE '%q%') or (Files_has_Tags.Files_idFile = Files.idFile and "
            "Files_has_Tags.Tags_idTag "
            "in (select Tags.idTag from Tags where Tags.Name LIKE '%q%'))) group by Files.idFile order by "
            "Files.SizeHi asc, Files.SizeLo asc ;");
    EXPECT_EQ(ShownSql(builder.Build()).toStdString(), expected.toStdString());
}

// PrepareRowLoading swaps the lone id column for Files.* and keeps the tag and collection columns,
// the table list, the order and the limit of 25 from the recent item.
TEST(FileListQuery, RowLoadingKeepsTheFiltersAndTakesTheWholeRow)
{
    BrowserTestHost host;
    CSelectBuilder builder;
    ComposeFileListQuery(builder, With(0x40003), nullptr);
    PrepareRowLoading(builder);
    EXPECT_EQ(
        ShownSql(builder.Build()).toStdString(),
        (QStringLiteral("select Files.*, ") + kTags + QStringLiteral(", ") + kColls +
         QStringLiteral(" from Files order by Files.AddedHi desc, Files.AddedLo desc, Files.Name collate "
                        "PELLAM_NAMES asc, Files.idFile asc limit 25 ;"))
            .toStdString());
}

// The id statement has no tag or collection columns unless its sort reads one: column 4 needs
// TagsStr, 5 needs CollectionsStr, and 6 needs FExtensions.Name together with the join that
// supplies it.
TEST(FileListQuery, TheIdStatementKeepsOnlyTheColumnsItsOrderReads)
{
    BrowserTestHost host;
    struct IdCase
    {
        int column;
        QString columns;
        const char* rest;
    };
    const IdCase cases[] = {
        {0, QString(), "from Files order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"},
        {4, QStringLiteral(", ") + kTags, "from Files order by lower(TagsStr) collate PELLAM_NAMES asc ;"},
        {5, QStringLiteral(", ") + kColls,
         "from Files order by lower(CollectionsStr) collate PELLAM_NAMES asc ;"},
        {6, QStringLiteral(", FExtensions.Name"),
         "from Files, FExtensions where Files.FExtensions_idFExtension = FExtensions.idFExtension order by "
         "lower(FExtensions.Name) collate PELLAM_NAMES asc ;"},
    };
    for (const IdCase& c : cases) {
        CSelectBuilder builder;
        ComposeFileIdQuery(builder, Sorted(c.column, true), nullptr);
        EXPECT_EQ(
            ShownSql(builder.Build()).toStdString(),
            (QStringLiteral("select Files.idFile") + c.columns + QLatin1Char(' ') + QString::fromUtf8(c.rest))
                .toStdString());
    }
}

// One setting of the six UF options and the exact condition it must give.
struct IncompleteCase
{
    int title, author, subject, categories, tags, collections;
    const char* condition;
};

// With every option set, files in no collection are listed, or else files with no tag, or else
// files with any of the four text fields empty. A single option gives only its own test, and with
// all options off the condition is idFile = -1, which no file matches. The spacing inside each
// expected string is part of the text being compared.
const IncompleteCase kIncomplete[] = {
    {1, 1, 1, 1, 1, 1,
     "(idFile not in (select Files_idFile from Collections_has_Files) or ((idFile not in (select "
     "Files_idFile from "
     "Files_has_Tags) or (   Files.Title LIKE ''  or Files.Author LIKE ''  or Files.Subject LIKE ''  or "
     "Files.Category LIKE '' ))))"},
    {1, 1, 0, 1, 0, 0, "  Files.Title LIKE ''  or Files.Author LIKE ''  or Files.Category LIKE '' "},
    {0, 0, 0, 1, 0, 0, " Files.Category LIKE ''"},
    {0, 0, 0, 0, 1, 0, "(idFile not in (select Files_idFile from Files_has_Tags))"},
    {0, 0, 0, 0, 0, 1, "(idFile not in (select Files_idFile from Collections_has_Files))"},
    {0, 1, 0, 0, 0, 0, " Files.Author LIKE '' "},
    {0, 0, 0, 0, 0, 0, "idFile = -1"},
};

// Item 0x40001 reads the options through the context's host, so a fresh host and context are made
// for each setting.
TEST(FileListQuery, IncompletePropertiesFollowTheSixOptions)
{
    for (const IncompleteCase& c : kIncomplete) {
        BrowserTestHost host;
        host.options = {{"UFTitle", c.title},     {"UFAuthor", c.author},
                        {"UFSubject", c.subject}, {"UFCategories", c.categories},
                        {"UFTags", c.tags},       {"UFCollections", c.collections}};
        LibraryContext context;
        context.host = &host;
        CSelectBuilder builder;
        ComposeFileListQuery(builder, With(0x40001), &context);
        EXPECT_EQ(ShownSql(builder.Build()).toStdString(),
                  (kHead + QStringLiteral("from Files where ") + QString::fromUtf8(c.condition) +
                   QStringLiteral(" order by Files.Name collate PELLAM_NAMES asc, Files.idFile asc ;"))
                      .toStdString())
            << c.condition;
    }
}

// Names as a Chinese reader orders them: digits, Latin letters whatever their case (a capital
// first), then Han by pinyin; equal names by id. A run of names sharing a long beginning takes the
// sorter past its first units.
QStringList OrderTestNames()
{
    // Holds two "apple.txt", two "会议纪要.docx" and an empty name so that ties reach the id order.
    QStringList names{"会议纪要.docx",
                      "数据.xlsx",
                      "海滩.jpg",
                      "预算表.xls",
                      "报告草稿.docx",
                      "旅行计划.doc",
                      "Zebra.txt",
                      "zebra.txt",
                      "apple.txt",
                      "Apple.txt",
                      "APPLE.txt",
                      "apple.txt",
                      "2009 报告.doc",
                      "2008.doc",
                      "10.doc",
                      "1.doc",
                      "_x.txt",
                      "É.txt",
                      "Ωmega.txt",
                      "a",
                      "ab",
                      "a b",
                      "aB",
                      "",
                      "会议纪要.docx",
                      "会议.docx",
                      "报告",
                      "报告 1",
                      "报告1",
                      "b报告"};
    // i * 7 % 40 yields each of 0 to 39 once, as 7 and 40 share no factor, while i % 13 and i % 17
    // repeat, giving runs of equal names; the loop adds 120 names.
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("document %1.pdf").arg(i * 7 % 40)
              << QStringLiteral("Document %1.pdf").arg(i % 13) << QStringLiteral("文档 %1.pdf").arg(i % 17);
    }
    return names;
}

// A library of the test's own: the fixture library's files are deleted, so only the names a test
// adds are listed.
class FileListNameOrder : public ::testing::Test
{
protected:
    // Each test gets a new temporary directory and database, so nothing carries over between
    // tests.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("names.twk"));
        ASSERT_TRUE(CreateFixtureLibrary(path));
        ASSERT_TRUE(m_db.Open(path));
        StoreTest::Execute(m_db, QStringLiteral("delete from Files;"));
    }
    // Remembers the name for each id AddFixtureFile returns, so a test can turn a listed id back
    // into its name.
    void Add(const QStringList& names)
    {
        for (const QString& name : names)
            m_names.insert(AddFixtureFile(m_db, {QStringLiteral("/docs/") + name, name}), name);
    }
    // Runs the real filler with no library context and returns the ids in the order the rows hold
    // them.
    QList<int> Listed(const FileListFilter& filter)
    {
        CSelectBuilder builder;
        FileListRows rows;
        FileListSource source{&m_db, &builder, nullptr, &rows};
        EXPECT_TRUE(FillFileEntries(source, filter));
        QList<int> ids;
        for (int row = 0; row < rows.Count(); ++row)
            ids << rows.IdAt(row);
        return ids;
    }
    QTemporaryDir m_dir;
    CLibraryDatabase m_db;
    QHash<int, QString> m_names;
};

// Collection 900 holds the files whose id is divisible by 3. Each filter is checked both ways, and
// descending reverses the idFile tie-break as well as the name order.
TEST_F(FileListNameOrder, TheListIsTheCollatedStatementsOrderBothWays)
{
    Add(OrderTestNames());
    StoreTest::Execute(m_db,
                       QStringLiteral("insert into Collections (idCollection, Name) values (900, 'c');"));
    // Every file with an id divisible by 3 joins collection 900.
    StoreTest::Execute(m_db, QStringLiteral("insert into Collections_has_Files select 900, idFile "
                                            "from Files where idFile % 3 = 0;"));
    struct Filtered
    {
        const char* name;
        FileListFilter filter;
        const char* where;
    };
    const Filtered filters[] = {
        {"all files", With(CollectionItemData::kAllFiles), ""},
        {"a collection", With(900 + CollectionItemData::kCollectionOffset),
         " where idFile in (select Files_idFile from Collections_has_Files)"},
        {"a search", Search(0, false, "报告"), " where Name like '%报告%'"},
    };
    for (const Filtered& f : filters) {
        for (const bool ascending : {true, false}) {
            FileListFilter filter = f.filter;
            filter.ascending = ascending;
            const QString direction = ascending ? QStringLiteral(" asc") : QStringLiteral(" desc");
            // The direction is applied to the id too, matching the tie-break the list's own
            // statement uses.
            const QList<int> expected = StoreTest::QueryInts(
                m_db, QStringLiteral("select idFile from Files") + QString::fromUtf8(f.where) +
                          QStringLiteral(" order by Name collate PELLAM_NAMES") + direction +
                          QStringLiteral(", idFile") + direction + QLatin1Char(';'));
            // An empty expectation would let an empty list pass, so it stops the test.
            ASSERT_FALSE(expected.isEmpty()) << f.name;
            EXPECT_EQ(Listed(filter), expected) << f.name << (ascending ? " ascending" : " descending");
        }
    }
}

// Digits first, then Latin letters with apple before Zebra regardless of case, then Han in the
// pinyin order bao, hai, hui, lü, shu, yu.
TEST_F(FileListNameOrder, HanNamesComeByPinyin)
{
    Add({"会议纪要", "数据", "海滩", "预算表", "报告草稿", "旅行计划", "Zebra", "apple", "2008"});
    QStringList names;
    for (int id : Listed(FileListFilter()))
        names << m_names.value(id);
    EXPECT_EQ(names, QStringList({"2008", "apple", "Zebra", "报告草稿", "海滩", "会议纪要", "旅行计划",
                                  "数据", "预算表"}));
}

// A long list is read in parts by id ranges on connections of their own and merged: the same
// order as the collated statement's, with names repeated across the parts, ids missing, and names
// that rise with the id in the last part. The parts go by the highest id: sparse ids make a few
// thousand rows a long list.
TEST_F(FileListNameOrder, ALongListReadInPartsKeepsTheOrder)
{
    // Ids are 11 apart, reaching 66000 for 6000 rows. The first 5000 rows repeat a handful of
    // names with and without case differences, and rows above 5000 are named z followed by i, so
    // their names rise with their ids.
    StoreTest::Execute(
        m_db,
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
                       "insert into Files (idFile, Path, Name) select i * 11, '/docs/' || i, case "
                       "when i > 5000 then 'z' || i "
                       "when i % 5 = 0 then char(19968 + i * 7919 % 20992) || (i % 13) "
                       "when i % 5 = 1 then 'Document ' || (i % 97) "
                       "when i % 5 = 2 then 'document ' || (i % 97) || '.pdf' "
                       "when i % 5 = 3 then '报告 ' || (i % 89) else 'DOCUMENT ' || (i % 97) end from n;"));
    // Removes every seventh row and the ids from 20000 to 30000, leaving gaps that the parts must
    // step over.
    StoreTest::Execute(
        m_db, QStringLiteral("delete from Files where idFile % 7 = 0 or idFile between 20000 and 30000;"));
    const QList<int> collated = StoreTest::QueryInts(
        m_db, QStringLiteral("select idFile from Files order by Name collate PELLAM_NAMES, idFile;"));
    // The collated query must cover every row, or the comparison would miss files.
    ASSERT_EQ(collated.size(), StoreTest::QueryInt(m_db, QStringLiteral("select count(*) from Files;")));
    EXPECT_EQ(Listed(FileListFilter()), collated);
    QList<int> reversed = collated;
    std::reverse(reversed.begin(), reversed.end());
    // Descending is the exact reverse, ties included, since the tie-break follows the direction.
    EXPECT_EQ(Listed(Sorted(0, false)), reversed);
    EXPECT_EQ(Listed(Search(0, false, "报告")),
              StoreTest::QueryInts(m_db, QStringLiteral("select idFile from Files where Name like '%报告%' "
                                                        "order by Name collate PELLAM_NAMES, idFile;")));
}

// Files added in a transaction not yet committed are listed: other connections would not see them.
TEST_F(FileListNameOrder, ALongListInAnOpenTransactionHasItsNewFiles)
{
    // 100 files named b1 to b100 at ids 1000 apart, committed before the transaction opens.
    StoreTest::Execute(m_db, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                            "where i < 100) insert into Files (idFile, Path, Name) select "
                                            "i * 1000, '/docs/' || i, 'b' || i from n;"));
    StoreTest::Execute(m_db, QStringLiteral("begin;"));
    // Named "a", so the uncommitted file sorts before every "b" name and must be listed first.
    const int added = AddFixtureFile(m_db, {QStringLiteral("/docs/a"), QStringLiteral("a")});
    const QList<int> listed = Listed(FileListFilter());
    // The rollback comes after the listing, so the listing saw the file only inside the open
    // transaction.
    StoreTest::Execute(m_db, QStringLiteral("rollback;"));
    // 100 committed files plus the one added.
    ASSERT_EQ(listed.size(), 101);
    EXPECT_EQ(listed.front(), added);
}

// Files with every selected tag, and no file read for the list that lacks one: the other tags
// are looked for on the first tag's links, before the file's row is looked up.
TEST_F(FileListNameOrder, MatchingAllTagsListsAndReadsOnlyTheFilesWithEveryTag)
{
    // Tag 901 goes on even ids, 902 on multiples of 3 and 903 on multiples of 4. The link from
    // 99990 has no row in Files, so a correct list leaves it out even though it carries both 901
    // and 902.
    Add(OrderTestNames());
    // One statement a call: the wrapper runs the first of several.
    for (const char* sql : {"insert into Tags (idTag, Name) values (901, 'a'), (902, 'b'), (903, 'c');",
                            "insert into Files_has_Tags select idFile, 901 from Files where idFile % 2 = 0;",
                            "insert into Files_has_Tags select idFile, 902 from Files where idFile % 3 = 0;",
                            "insert into Files_has_Tags select idFile, 903 from Files where idFile % 4 = 0;",
                            "insert into Files_has_Tags values (99990, 901), (99990, 902);"})
        StoreTest::Execute(m_db, QString::fromUtf8(sql));
    struct Selection
    {
        QList<int> tags;
        const char* where;
    };
    // Order of the tags does not matter. Both 901 with 902 and 902 with 903 reduce to a common
    // multiple: 6 for the first pair, 12 for the second, and 12 as well for all three tags
    // together.
    const Selection selections[] = {
        {{901, 902}, "idFile % 6 = 0"},
        {{902, 901}, "idFile % 6 = 0"},
        {{901, 902, 903}, "idFile % 12 = 0"},
        {{902, 903}, "idFile % 12 = 0"},
    };
    for (const Selection& selection : selections) {
        FileListFilter filter;
        filter.tagsCriteria = PaneQueries::TagsCriteria(selection.tags, true);
        const QList<int> expected = StoreTest::QueryInts(
            m_db, QStringLiteral("select idFile from Files where ") + QString::fromUtf8(selection.where) +
                      QStringLiteral(" order by Name collate PELLAM_NAMES, idFile;"));
        ASSERT_FALSE(expected.isEmpty()) << selection.where;
        EXPECT_EQ(Listed(filter), expected) << selection.where;
        CSelectBuilder builder;
        ComposeFileIdQuery(builder, filter, nullptr);
        // Column 3 of SQLite's "explain query plan" output is the detail text of each plan step.
        QStringList plan;
        CppSQLite3Query steps =
            CppSQLite3Statement(m_db.db(), QStringLiteral("explain query plan ") + builder.Build().text())
                .Query();
        for (; !steps.Eof(); steps.NextRow())
            plan << steps.ColumnText(3);
        // Gives the index of the first plan step starting with the given text, or -1 if there is
        // none.
        const auto at = [&plan](const char* start) {
            for (qsizetype i = 0; i < plan.size(); ++i) {
                if (plan[i].startsWith(QLatin1String(start)))
                    return i;
            }
            return qsizetype(-1);
        };
        const qsizetype check = at("CORRELATED SCALAR SUBQUERY");
        const qsizetype file = at("SEARCH Files USING INTEGER PRIMARY KEY");
        // The scalar subquery that checks the other tags must come before the primary-key lookup
        // of the file row, so a file lacking a tag is never read.
        EXPECT_TRUE(check >= 0 && file > check) << plan.join(QLatin1String("; ")).toStdString();
    }
}

// A host with no UF options set gives the same condition as all six set to 1.
TEST(FileListQuery, IncompletePropertiesReadEveryOptionAsOneWhenUnset)
{
    BrowserTestHost host;
    EXPECT_EQ(IncompletePropertiesCondition(host).toStdString(), kIncomplete[0].condition);
}

} // namespace
