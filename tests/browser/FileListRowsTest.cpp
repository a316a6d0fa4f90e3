/*
 * Checks the paged file list against the statements it is built from, and checks how many pages it
 * holds while rows are loaded. FillLibrary makes a library full of ties and of files with zero,
 * one or two tags and collections. Reference runs the row-loading statement over the whole list
 * and the list statement itself, then joins them by id to get the expected order and texts.
 * FileListEquivalence compares FillFileEntries followed by RowLoading::LoadRows against Reference,
 * screen by screen, for every column and direction under each filter case. FileListPaging checks
 * which rows a range writes, how many pages stay held, and that held pages stay within kMostPages.
 */
#include "BrowserTestHost.h"
#include "LibraryFixture.h"
#include "StoreTestSql.h"

#include "browser/document/LibraryDoc.h"
#include "browser/filelist/FileListColumns.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/FileListRows.h"
#include "store/tables/RowLoading.h"
#include "store/tables/SelectBuilder.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Tags get ids from kTagBase and collections from kCollectionBase, so each file's links can be
// computed from i.
constexpr int kTagBase = 1000;
constexpr int kCollectionBase = 2000;

// A library whose columns repeat values (names that differ only in case, empty titles, shared
// sizes), so that every order has ties; files with none, one or two tags and collections; and
// files whose type has no FExtensions row.
void FillLibrary(const QString& path, int files)
{
    CLibraryDatabase db;
    ASSERT_TRUE(db.OpenConnection(path));
    StoreTest::Execute(db, "begin");
    // The tag names mix upper and lower case, so ordering by tag text has to cope with case.
    const char* const tags[] = {"Alpha", "beta", "Gamma", "delta", "x-tag"};
    for (int t = 0; t < 5; ++t)
        StoreTest::Execute(db, QStringLiteral("insert into Tags (idTag, Name) values (%1, '%2')")
                                   .arg(kTagBase + t)
                                   .arg(tags[t]));
    for (int c = 0; c < 3; ++c)
        StoreTest::Execute(
            db, QStringLiteral("insert into Collections (idCollection, Name) values (%1, 'Coll %2')")
                    .arg(kCollectionBase + c)
                    .arg(QChar(QLatin1Char(char('C' - c)))));
    for (int i = 0; i < files; ++i) {
        FixtureFile f;
        // i = 0 gives "Report 0.pdf" and i = 40 gives "report 0.pdf", which differ only in case. i
        // = 120 gives "Report 0.pdf" again, under folder f20 instead of f0.
        f.name = QStringLiteral("%1eport %2.pdf").arg(i % 3 == 0 ? "R" : "r").arg(i % 40);
        f.path = QStringLiteral("/docs/f%1/").arg(i % 50) + f.name;
        // Every fifth title is empty and the others repeat among seven values, so the title order
        // has large ties.
        f.title = i % 5 == 0 ? QString() : QStringLiteral("Title %1").arg(i % 7);
        const char* const authors[] = {"Li", "wang", ""};
        f.author = QString::fromLatin1(authors[i % 3]);
        f.subject = QStringLiteral("S%1").arg(i % 4);
        f.category = i % 10 == 0 ? QStringLiteral("Cat") : QString();
        f.comments = i % 6 == 0 ? QStringLiteral("note x") : QString();
        f.sizeHi = quint32(i % 3);
        // Sizes spread over low words 0 to 999 with three high words, so some sizes repeat across
        // files.
        f.sizeLo = quint32((i * 7919) % 1000);
        f.createdHi = 31000000;
        f.createdLo = quint32(i % 13);
        f.modifiedHi = quint32(31000000 + i % 2);
        f.modifiedLo = quint32(i % 17);
        f.accessedHi = 31000000;
        f.accessedLo = quint32(i % 5);
        f.addedHi = 31000000;
        f.addedLo = quint32(i % 29);
        const quint32 attributes[] = {0x20, 0x21, 0x1, 0x2};
        f.attributes = attributes[i % 4];
        f.flags = i % 9 == 0 ? 1 : 0;
        // Every eleventh file points at extension 99999, which has no FExtensions row; Reference
        // maps its null id to -1.
        f.extensionId = i % 11 == 0 ? 99999 : 1 + i % 3;
        const int id = AddFixtureFile(db, f);
        // Files with i % 4 != 0 get tag kTagBase + i % 5, and every sixth file gets kTagBase + (i
        // + 2) % 5 as well. So i = 4 has no tag, i = 0 has only tag 1002, and i = 6 has tags 1001
        // and 1003.
        if (i % 4 != 0)
            StoreTest::Execute(
                db,
                QStringLiteral("insert into Files_has_Tags values (%1, %2)").arg(id).arg(kTagBase + i % 5));
        if (i % 6 == 0)
            StoreTest::Execute(db, QStringLiteral("insert into Files_has_Tags values (%1, %2)")
                                       .arg(id)
                                       .arg(kTagBase + (i + 2) % 5));
        // Even files join collection kCollectionBase + i % 3, and every eighth also joins
        // kCollectionBase + (i + 1) % 3. So i = 1 has no collection, i = 2 has one and i = 0 has
        // two (2000 and 2001).
        if (i % 2 == 0)
            StoreTest::Execute(db, QStringLiteral("insert into Collections_has_Files values (%1, %2)")
                                       .arg(kCollectionBase + i % 3)
                                       .arg(id));
        if (i % 8 == 0)
            StoreTest::Execute(db, QStringLiteral("insert into Collections_has_Files values (%1, %2)")
                                       .arg(kCollectionBase + (i + 1) % 3)
                                       .arg(id));
    }
    StoreTest::Execute(db, "commit");
    db.Close();
}

// One row as the list shows it, every stored value as text.
QStringList RowTexts(const _CTFiles_Entry& e)
{
    // idFile and the load flags are left out, since Reference never sets them; both high and low
    // words of every time and size are compared.
    QStringList texts = {e.Path, e.Name, e.Title, e.Subject, e.Author, e.Category, e.Comments};
    for (quint32 value : {e.sizeHi, e.sizeLo, e.createdHi, e.createdLo, e.modifiedHi, e.modifiedLo,
                          e.accessedHi, e.accessedLo, e.attributes, e.addedHi, e.addedLo, e.missingFlag})
        texts << QString::number(value);
    texts << QString::number(e.extensionId) << e.tagsText << e.collectionsText;
    return texts;
}

// What the whole list statement and the row statement give, row by row in list order.
std::vector<std::pair<int, QStringList>> Reference(CLibraryDoc& doc, const FileListFilter& filter)
{
    CSelectBuilder list;
    ComposeFileListQuery(list, filter, doc.Context());
    // The row statement is a copy of the list statement reworked by PrepareRowLoading, so it
    // covers the same files under the same filter.
    CSelectBuilder rows = list;
    PrepareRowLoading(rows);
    QHash<int, _CTFiles_Entry> whole;
    {
        // Run without any page limit, the row statement gives every listed file's stored values,
        // keyed by id in column 0 with the values in columns 1 to 20.
        CppSQLite3Query query = CppSQLite3Statement(doc.Database().db(), rows.Build()).Query();
        for (; !query.Eof(); query.NextRow()) {
            _CTFiles_Entry e;
            e.Path = query.ColumnText(1);
            e.Name = query.ColumnText(2);
            e.sizeHi = quint32(query.ColumnInt64(3));
            e.sizeLo = quint32(query.ColumnInt64(4));
            e.createdHi = quint32(query.ColumnInt64(5));
            e.createdLo = quint32(query.ColumnInt64(6));
            e.modifiedHi = quint32(query.ColumnInt64(7));
            e.modifiedLo = quint32(query.ColumnInt64(8));
            e.accessedHi = quint32(query.ColumnInt64(9));
            e.accessedLo = quint32(query.ColumnInt64(10));
            e.attributes = quint32(query.ColumnInt64(11));
            e.Title = query.ColumnText(12);
            e.Subject = query.ColumnText(13);
            e.Author = query.ColumnText(14);
            e.Category = query.ColumnText(15);
            e.Comments = query.ColumnText(16);
            e.addedHi = quint32(query.ColumnInt64(17));
            e.addedLo = quint32(query.ColumnInt64(18));
            e.missingFlag = quint32(query.ColumnInt64(19));
            // A null extension id becomes -1, as for the files pointing at 99999.
            e.extensionId = query.ColumnIsNull(20) ? -1 : query.ColumnInt(20);
            whole.insert(query.ColumnInt(0), e);
        }
    }
    std::vector<std::pair<int, QStringList>> listed;
    CppSQLite3Query query = CppSQLite3Statement(doc.Database().db(), list.Build()).Query();
    for (; !query.Eof(); query.NextRow()) {
        // Rows come in list order. A file listed twice, as under search_tags, takes the same
        // stored values both times, and only its tag and collection texts come from the list row.
        _CTFiles_Entry e = whole.value(query.ColumnInt(0));
        e.tagsText = query.ColumnText(1);
        e.collectionsText = query.ColumnText(2);
        listed.emplace_back(query.ColumnInt(0), RowTexts(e));
    }
    return listed;
}

struct FilterCase
{
    const char* name;
    FileListFilter filter;
};

FileListFilter Make(quint32 item, const char* browser, const char* tags, int field, const char* search)
{
    FileListFilter f;
    f.itemData = item;
    f.browserCriteria = QString::fromLatin1(browser);
    f.tagsCriteria = QString::fromLatin1(tags);
    f.searchField = field;
    f.tagsListed = true;
    f.searchText = QString::fromLatin1(search);
    return f;
}

const FilterCase kFilters[] = {
    {"none", Make(0x30001, "", "", 0, "")},
    {"collection", Make(kCollectionBase + 1 + 1, "", "", 0, "")},
    {"tag", Make(0x30001, "",
                 "(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag = 1002)", 0, "")},
    {"browser_value", Make(0x30001, "(Files.Author = 'Li')", "", 0, "")},
    {"search_text", Make(0x30001, "", "", 0, "x")},
    // A file with two matching tags is listed twice.
    {"search_tags", Make(0x30001, "", "", 4, "a")},
    {"id_set", Make(0x30001, "Files.idFile in (3, 9, 10, 44, 45, 46, 100, 121)", "", 0, "")},
    {"last_added", Make(0x40003, "", "", 0, "")},
};

class FileListEquivalence : public ::testing::TestWithParam<FilterCase>
{
protected:
    void SetUp() override
    {
        path = dir.path() + "/Rows.twk";
        ASSERT_TRUE(CreateFixtureLibrary(path));
        FillLibrary(path, 150);
    }

    BrowserTestHost host;
    QTemporaryDir dir;
    QString path;
};

TEST_P(FileListEquivalence, RowsOrderAndTextsAreTheWholeStatements)
{
    CLibraryDoc doc(path, host, host.properties);
    ASSERT_TRUE(doc.IsOpen());
    // The library's ties mean each column and direction must reproduce the statement's own tie
    // order, not just its sort key.
    for (int column = 0; column < FileListColumns::kCount; ++column) {
        for (bool ascending : {true, false}) {
            FileListFilter filter = GetParam().filter;
            filter.sortColumn = column;
            filter.ascending = ascending;
            const auto expected = Reference(doc, filter);
            ASSERT_TRUE(FillFileEntries(doc, filter));
            const FileListRows& rows = doc.Rows();
            // The count is checked first, so a wrong count stops this column before any row
            // indexing could run past expected.
            ASSERT_EQ(rows.Count(), int(expected.size())) << column;
            // Screen by screen, across the pages' edges.
            constexpr int kScreen = 30;
            for (int first = 0; first < rows.Count(); first += kScreen) {
                RowLoading::LoadRows(doc, first, first + kScreen - 1);
                for (int row = first; row < qMin(first + kScreen, rows.Count()); ++row) {
                    ASSERT_EQ(rows.IdAt(row), expected[size_t(row)].first)
                        << "column " << column << (ascending ? " asc" : " desc") << " row " << row;
                    // After LoadRows, every row of the screen must be loaded, not merely have its
                    // id known.
                    ASSERT_TRUE(rows.IsLoaded(row));
                    EXPECT_EQ(RowTexts(*rows.Held(row)), expected[size_t(row)].second)
                        << "column " << column << (ascending ? " asc" : " desc") << " row " << row;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, FileListEquivalence, ::testing::ValuesIn(kFilters),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             return std::string(info.param.name);
                         });

class FileListPaging : public ::testing::Test
{
protected:
    // Builds the library with the given number of files and fills the list with the default
    // filter, leaving no rows loaded yet.
    void Make(int files)
    {
        path = dir.path() + "/Paging.twk";
        ASSERT_TRUE(CreateFixtureLibrary(path));
        FillLibrary(path, files);
        doc = std::make_unique<CLibraryDoc>(path, host, host.properties);
        ASSERT_TRUE(FillFileEntries(*doc, FileListFilter()));
    }
    int LoadedRows() const
    {
        int loaded = 0;
        for (int row = 0; row < doc->Rows().Count(); ++row)
            loaded += doc->Rows().IsLoaded(row) ? 1 : 0;
        return loaded;
    }

    BrowserTestHost host;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<CLibraryDoc> doc;
};

TEST_F(FileListPaging, ARangeAcrossPagesLoadsExactlyItsRows)
{
    constexpr int kPage = FileListRows::kPageSize;
    // Three pages, the last holding only five rows.
    Make(2 * kPage + 5);
    FileListRows& rows = doc->Rows();
    struct Range
    {
        int first, last;
        std::vector<int> written;
        int heldPages;
    };
    std::vector<int> edge;
    for (int row = kPage - 2; row <= kPage + 1; ++row)
        edge.push_back(row);
    std::vector<int> tail;
    for (int row = 2 * kPage - 1; row < 2 * kPage + 5; ++row)
        tail.push_back(row);
    // The ranges run in order against the same list, so each expects what the ones before it left
    // loaded: the second range writes nothing because the first loaded those rows. The third is
    // cut at the last row, 2 * kPage + 4, and so holds the third page. The fourth starts past the
    // end and writes nothing.
    const Range ranges[] = {
        {kPage - 2, kPage + 1, edge, 2},       // the last rows of one page and the first of the next
        {kPage - 2, kPage + 1, {}, 2},         // all loaded: nothing is read again
        {2 * kPage - 1, 5000, tail, 3},        // past the last row: up to the last row only
        {2 * kPage + 5, 2 * kPage + 9, {}, 3}, // beyond the list: nothing
    };
    for (const Range& r : ranges) {
        // LoadRows returns the rows it wrote, in order; rows that were already loaded are not
        // among them.
        EXPECT_EQ(RowLoading::LoadRows(*doc, r.first, r.last), r.written) << r.first;
        EXPECT_EQ(rows.HeldPages(), r.heldPages) << r.first;
    }
    // Rows of a held page outside the ranges stay unloaded; a row never shown is read by id.
    EXPECT_FALSE(rows.IsLoaded(kPage - 3));
    EXPECT_EQ(LoadedRows(), int(edge.size() + tail.size()));
    // ReadEntry reads the file by its id without putting it into the list: afterwards row 3 is
    // still unloaded, and Entry(3) gives only the id, with loaded false.
    const std::optional<_CTFiles_Entry> unseen = doc->ReadEntry(3);
    ASSERT_TRUE(unseen.has_value());
    EXPECT_EQ(unseen->idFile, rows.IdAt(3));
    EXPECT_FALSE(unseen->Path.isEmpty());
    EXPECT_FALSE(rows.IsLoaded(3));
    EXPECT_EQ(doc->Entry(3)->idFile, rows.IdAt(3));
    EXPECT_FALSE(doc->Entry(3)->loaded);
}

TEST_F(FileListPaging, ScrollingThroughKeepsOnlyTheLatestPagesTexts)
{
    constexpr int kPage = FileListRows::kPageSize;
    constexpr int kBound = FileListRows::kMostPages * kPage;
    // The list is longer than the bound, by five pages plus 17 rows, so screens keep going past
    // kMostPages pages.
    Make(kBound + 5 * kPage + 17);
    FileListRows& rows = doc->Rows();
    constexpr int kScreen = 40;
    int first = 0;
    // Only full screens are loaded, and the page bound is checked after each one.
    for (; first + kScreen <= rows.Count(); first += kScreen) {
        RowLoading::LoadRows(*doc, first, first + kScreen - 1);
        EXPECT_LE(rows.HeldPages(), FileListRows::kMostPages);
    }
    // lastScreen is the start of the last full screen loaded, which must still be held whole.
    const int lastScreen = first - kScreen;
    for (int row = lastScreen; row < lastScreen + kScreen; ++row)
        EXPECT_TRUE(rows.IsLoaded(row)) << row;
    EXPECT_FALSE(rows.IsLoaded(0));
    EXPECT_EQ(rows.Held(0), nullptr);
    // Bounded, and still holding the latest pages whole rather than dropping what it just read.
    EXPECT_LE(LoadedRows(), kBound);
    // The lower limit, more than kBound - 2 * kPage rows, shows that pages are dropped from the
    // oldest end, not just a few rows at a time.
    EXPECT_GT(LoadedRows(), kBound - 2 * kPage);
}

TEST_F(FileListPaging, AWideRangeKeepsAllOfItsRows)
{
    constexpr int kBound = FileListRows::kMostPages * FileListRows::kPageSize;
    Make(kBound + 100);
    // A single range covering the whole list, longer than the bound, keeps every row it loaded.
    RowLoading::LoadRows(*doc, 0, doc->Rows().Count() - 1);
    EXPECT_EQ(LoadedRows(), doc->Rows().Count());
    // The next range lets the bound apply again.
    RowLoading::LoadRows(*doc, 0, 10);
    EXPECT_LE(doc->Rows().HeldPages(), FileListRows::kMostPages);
    EXPECT_TRUE(doc->Rows().IsLoaded(5));
}

} // namespace
