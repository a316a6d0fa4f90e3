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
