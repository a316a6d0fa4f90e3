// Names, tags, collections, authors and types come in the order a Chinese reader expects, not in
// the order of their UTF-16 bytes, and the library stays readable without the programs.

#include "store/query/NameOrder.h"
#include "StoreTestSupport.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/IDData.h"
#include "store/tables/PaneQueries.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TTags.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// As stored, and in the expected order: digits, Latin letters whatever their case, then Han by
// pinyin (a, bo, ge, peng, sheng, yu, zhong).
const QStringList kStored{"朋友",  "生活",  "个人", "娱乐", "2009", "2008",
                          "Zebra", "apple", "阿里", "波浪", "中国"};
const QStringList kOrdered{"2008", "2009", "apple", "Zebra", "阿里", "波浪",
                           "个人", "朋友", "生活",  "娱乐",  "中国"};

TEST(NameOrderTest, NamesSortAsAChineseReaderExpects)
{
    QStringList names = kStored;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return NameOrder::less(a, b); });
    EXPECT_EQ(names, kOrdered);
    // Equal only when equal; a capital goes first among texts that differ in case alone.
    EXPECT_EQ(NameOrder::compare(u"报告", u"报告"), 0);
    EXPECT_LT(NameOrder::compare(u"Apple", u"apple"), 0);
    EXPECT_LT(NameOrder::compare(u"个", u"个人"), 0);
}

// Thousands of names, so that the sorter's large groups go by their keys' digits: names that
// share long beginnings, differ in case alone, repeat, or end inside a group of four units.
TEST(NameOrderTest, ManyNamesSortAsCompareOrdersThem)
{
    const QStringList stems{"document ", "Document ", "文档", "报告 ", "report", "a", "", "2008 数据 "};
    std::vector<std::pair<int, QString>> rows;
    for (int i = 0; i < 6000; ++i) {
        const QString stem = stems[i % stems.size()];
        const QString tail =
            i % 5 == 0 ? QString(QChar(char16_t(0x4E00 + i * 7919 % 20992))) : QString::number(i % 997);
        rows.emplace_back(6000 - i, stem + tail + (i % 3 == 0 ? QStringLiteral(".pdf") : QString()));
    }
    NameOrder::NameSort sort;
    sort.reserve(rows.size(), 0);
    for (const auto& [id, name] : rows)
        sort.append(id, name);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        const int order = NameOrder::compare(a.second, b.second);
        return order != 0 ? order < 0 : a.first < b.first;
    });
    std::vector<int> expected;
    for (const auto& row : rows)
        expected.push_back(row.first);
    EXPECT_EQ(sort.sortedIds(), expected);
}

// Parts sorted apart (a long list is read in parts on threads side by side) merge into the order
// of the whole: however the rows fall into parts, and into however many pieces the merge is cut.
TEST(NameOrderTest, PartsSortedApartMergeIntoTheOneOrder)
{
    // Names that share beginnings, differ in case alone, repeat across parts, and in the rows from
    // 3000 on rise with the id, as where files came in the order of their names.
    std::vector<std::pair<int, QString>> rows;
    for (int id = 1; id <= 4000; ++id) {
        QString name;
        if (id > 3000)
            name = QStringLiteral("z%1").arg(id, 5, 10, QLatin1Char('0'));
        else if (id % 4 == 0)
            name = QStringLiteral("报告 %1").arg(id % 61);
        else
            name = (id % 3 ? QStringLiteral("scan ") : QStringLiteral("Scan ")) + QString::number(id % 89) +
                   QChar(char16_t(0x4E00 + id * 31 % 20992));
        rows.emplace_back(id, name);
    }
    std::vector<int> expected;
    {
        std::vector<std::pair<int, QString>> sorted = rows;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            const int order = NameOrder::compare(a.second, b.second);
            return order != 0 ? order < 0 : a.first < b.first;
        });
        for (const auto& row : sorted)
            expected.push_back(row.first);
    }
    struct Split
    {
        const char* name;
        size_t parts;
        size_t pieces;
        // The part a row goes to.
        size_t (*partOf)(int id, size_t parts);
    };
    const Split splits[] = {
        {"one part", 1, 1, [](int, size_t) { return size_t(0); }},
        {"by id ranges", 4, 4, [](int id, size_t parts) { return size_t(id - 1) * parts / 4000; }},
        {"by id ranges, more pieces than parts", 3, 7,
         [](int id, size_t parts) { return size_t(id - 1) * parts / 4000; }},
        {"by id ranges, one piece", 4, 1, [](int id, size_t parts) { return size_t(id - 1) * parts / 4000; }},
        {"every other row", 2, 2, [](int id, size_t) { return size_t(id % 2); }},
        {"an empty part among them", 3, 3, [](int id, size_t) { return id % 2 ? size_t(0) : size_t(2); }},
    };
    for (const Split& split : splits) {
        std::vector<NameOrder::NameSort> parts(split.parts);
        for (const auto& [id, name] : rows)
            parts[split.partOf(id, split.parts)].append(id, name);
        for (NameOrder::NameSort& part : parts)
            part.sort();
        const NameOrder::NameMerge merge(parts, split.pieces);
        ASSERT_EQ(merge.size(), rows.size()) << split.name;
        std::vector<int> ids(merge.size());
        for (size_t piece = 0; piece < merge.pieces(); ++piece)
            merge.mergePiece(piece, ids.data());
        EXPECT_EQ(ids, expected) << split.name;
    }
}

TEST(NameOrderTest, TheLibrarysListsComeInThatOrder)
{
    StoreTest::TempLibrary library;
    ASSERT_TRUE(library.open());
    CLibraryDatabase& db = library.db();
    // A new library's own tags go: the test's names alone are listed.
    StoreTest::Execute(db, QStringLiteral("delete from Files_has_Tags;"));
    StoreTest::Execute(db, QStringLiteral("delete from Tags;"));
    QList<int> expectedFiles;
    for (const QString& name : kStored) {
        StoreTest::Execute(db, BoundSql(QStringLiteral("insert into Tags (Name) values (?);"), {name}));
        const int tag = int(StoreTest::LastInsertRowId(db));
        StoreTest::Execute(
            db, BoundSql(QStringLiteral("insert into Files (Path, Name, Author) values (?, ?, ?);"),
                         {"/docs/" + name, name + ".txt", name}));
        const int file = int(StoreTest::LastInsertRowId(db));
        StoreTest::Execute(
            db, BoundSql(QStringLiteral("insert into Files_has_Tags values (?, ?);"), {file, tag}));
    }
    for (const QString& name : kOrdered) {
        expectedFiles << StoreTest::QueryInt(
            db, BoundSql(QStringLiteral("select idFile from Files where Author = ?;"), {name}));
    }

    // The 添加至标签 menu and the tag pickers.
    CIDData tags;
    ASSERT_TRUE(CTTags(&db).GetAllTags(tags));
    EXPECT_EQ(tags.names, kOrdered);
    // The tags pane by name.
    std::vector<PaneQueries::TagCount> counts;
    ASSERT_TRUE(PaneQueries::LoadTagCounts(db, BoundSql(), BoundSql(), 0, true, counts));
    QStringList counted;
    for (const PaneQueries::TagCount& row : counts)
        counted << row.name;
    EXPECT_EQ(counted, kOrdered);
    // A browser column of authors.
    QStringList authors;
    ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, BoundSql(), {}, PaneQueries::Author, authors));
    EXPECT_EQ(authors, kOrdered);
    // The file list by author, both ways.
    for (const bool ascending : {true, false}) {
        FileListFilter filter;
        filter.sortColumn = 2;
        filter.ascending = ascending;
        CSelectBuilder builder;
        ComposeFileListQuery(builder, filter, nullptr);
        QList<int> expected = expectedFiles;
        if (!ascending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(StoreTest::QueryInts(db, builder.Build()), expected) << ascending;
    }
    // Nothing of the order is in the schema: any reader of the file reads it.
    for (const QString& row : StoreTest::SchemaRows(db))
        EXPECT_FALSE(row.contains(QLatin1String(NameOrder::kCollation), Qt::CaseInsensitive))
            << row.toStdString();
}

} // namespace
