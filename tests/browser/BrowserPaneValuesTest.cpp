// The browser pane's values statements: each value once and in the value's order, whatever order
// the files were added in.

#include "LibraryFixture.h"
#include "StoreTestSql.h"

#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Query.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/PaneQueries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Seven files with six types, five titles and created times over five years are added so that no
// dimension's values arrive sorted; each dimension's statement must group, and its loaded values
// must come out once each and sorted.
TEST(BrowserPaneValues, EachDimensionIsGroupedAndComesInTheValuesOrder)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Values.twk";
    ASSERT_TRUE(CreateFixtureLibrary(path));
    CLibraryDatabase db;
    ASSERT_TRUE(db.OpenConnection(path));
    struct File
    {
        const char* extension;
        const char* title;
        const char* created;
    };
    // Added in an order that is none of the values' orders; "png" and "2022" come twice.
    const File files[] = {{"c", "d", "2022-10-21 08:00:00"},    {"png", "b", "2019-03-05 08:00:00"},
                          {"pdf", "a", "2022-01-09 08:00:00"},  {"txt", "B", "2020-12-30 08:00:00"},
                          {"docx", "c", "2021-07-01 08:00:00"}, {"jpg", "", "2018-05-17 08:00:00"},
                          {"png", "a", "2022-10-02 08:00:00"}};
    for (const File& f : files) {
        // The insert is skipped when the extension exists, so "png" added twice keeps one row and
        // both files share its id.
        StoreTest::Execute(
            db, QStringLiteral("insert into FExtensions (Name) select '%1' where not exists (select 1 from "
                               "FExtensions where Name = '%1');")
                    .arg(QString::fromLatin1(f.extension)));
        FixtureFile row;
        row.name = QStringLiteral("x.") + QString::fromLatin1(f.extension);
        row.path = dir.path() + "/" + row.name;
        row.title = QString::fromUtf8(f.title);
        // Reads back the extension's id whether it was just inserted or already there.
        row.extensionId =
            StoreTest::QueryInt(db, QStringLiteral("select idFExtension from FExtensions where Name = '%1';")
                                        .arg(QString::fromLatin1(f.extension)));
        const int id = AddFixtureFile(db, row);
        // Overwrites the creation time after the add so the date dimensions see exactly the times
        // listed above.
        StoreTest::Execute(db, QStringLiteral("update Files set Created_TmStmp = '%1' where idFile = %2;")
                                   .arg(QString::fromLatin1(f.created))
                                   .arg(id));
    }
    struct Case
    {
        int dimension;
        const char* group;
        QStringList values;
    };
    // The empty title of the "jpg" file is not a value, and "a" shared by two files comes once;
    // "2022" belongs to three files yet comes once; days 21, 05, 09, 30, 01, 17, 02 come sorted as
    // two-digit text, while months 10, 03, 01, 12, 07, 05, 10 come without a leading zero and in
    // numeric order, so "10" follows "7".
    const Case cases[] = {
        {PaneQueries::FileType, "group by FExtensions.Name", {"c", "docx", "jpg", "pdf", "png", "txt"}},
        // Titles in the order of names: letters whatever their case, a capital first.
        {PaneQueries::Title, "group by Files.Title", {"a", "B", "b", "c", "d"}},
        {PaneQueries::CreatedYear,
         "group by strftime('%Y', Files.Created_TmStmp)",
         {"2018", "2019", "2020", "2021", "2022"}},
        {PaneQueries::CreatedDay,
         "group by strftime('%d', Files.Created_TmStmp)",
         {"01", "02", "05", "09", "17", "21", "30"}},
        {PaneQueries::CreatedMonth,
         "group by strftime('%m', Files.Created_TmStmp)",
         {"1", "3", "5", "7", "10", "12"}},
    };
    for (const Case& c : cases) {
        // Only the statement text is checked here, case-insensitively, for its group by clause;
        // LoadDimensionValues runs the query itself.
        const QString statement = PaneQueries::DimensionValuesStatement(QString(), {}, c.dimension).text();
        EXPECT_TRUE(statement.contains(QString::fromLatin1(c.group), Qt::CaseInsensitive))
            << statement.toStdString();
        QStringList values;
        ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, QString(), {}, c.dimension, values)) << c.group;
        EXPECT_EQ(values, c.values) << c.group;
    }
    db.Close();
}

// The whole library's values read through an index, and a collection's through its links alone,
// are those of the grouping over every file in scope: also with values only a case apart, empty
// and missing values, a type no file has, a file whose type row is gone and a collection link
// whose file is gone; and so are the values of every dimension read together in one walk.
TEST(BrowserPaneValues, ThroughAnIndexOrTheCollectionsLinksAreThoseOfTheGrouping)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Roads.twk";
    ASSERT_TRUE(CreateFixtureLibrary(path));
    CLibraryDatabase db;
    ASSERT_TRUE(db.OpenConnection(path));
    StoreTest::Execute(db,
                       QStringLiteral("insert into FExtensions (Name) select 'zz' where not exists (select 1 "
                                      "from FExtensions where Name = 'zz');"));
    const QList<int> types =
        StoreTest::QueryInts(db, QStringLiteral("select idFExtension from FExtensions order by idFExtension "
                                                "limit 2;"));
    // Both ids are needed because the files below are spread over exactly these two types.
    ASSERT_EQ(types.size(), 2);
    struct File
    {
        const char* author;
        const char* subject;
        int extensionId;
    };
    // Authors differ only by case ("b" and "B"), repeat "a", and include an empty, a missing and a
    // non-ASCII value; subjects likewise mix "t" and "T", empty and missing.
    const File files[] = {{"b", "s", types[0]}, {"B", "", types[0]},     {"a", nullptr, types[1]},
                          {"a", "s", types[1]}, {"", "t", 99999},        {nullptr, "T", types[0]},
                          {"é", "s", types[1]}, {"Z", nullptr, types[0]}};
    QList<int> ids;
    for (const File& f : files) {
        FixtureFile row;
        row.name = QStringLiteral("f%1.pdf").arg(ids.size());
        row.path = dir.path() + "/" + row.name;
        row.author = f.author ? QString::fromUtf8(f.author) : QString();
        row.subject = f.subject ? QString::fromUtf8(f.subject) : QString();
        row.extensionId = f.extensionId;
        ids << AddFixtureFile(db, row);
    }
    // Forces the sixth file's author to SQL null and the fifth's to an empty string, whatever the
    // fixture stored, and gives the third file the category "k".
    StoreTest::Execute(db,
                       QStringLiteral("update Files set Author = null where idFile = %1; update Files set "
                                      "Author = '' where idFile = %2; update Files set Category = 'k' where "
                                      "idFile = %3;")
                           .arg(ids[5])
                           .arg(ids[4])
                           .arg(ids[2]));
    // Links the second, fifth and seventh files to collection 907, plus a link to file id 99998.
    StoreTest::Execute(db, QStringLiteral("insert into Collections (idCollection, Name) values (907, 'k');"
                                          "insert into Collections_has_Files values (907, %1), (907, %2), "
                                          "(907, %3), (907, 99998);")
                               .arg(ids[1])
                               .arg(ids[4])
                               .arg(ids[6]));
    LibraryContext context;
    context.database = &db;
    // The scope built by the library code, checked against the hand-written subquery in joined
    // that reaches the same files through the link table.
    const BoundSql collection =
        PaneQueries::ScopeCondition(&context, CollectionItemData::kCollectionOffset + 907);
    const BoundSql joined(QStringLiteral(
        "Files.idFile in (select Files.idFile from Files, Collections_has_Files where "
        "(Collections_has_Files.Collections_idCollection = 907 and Collections_has_Files.Files_idFile = "
        "Files.idFile))"));
    // A condition true for every row: reading with it must give the same values as reading with
    // none.
    const BoundSql always(QStringLiteral("(1 = 1)"));
    for (int dimension : {PaneQueries::Author, PaneQueries::Category, PaneQueries::Subject,
                          PaneQueries::FileType, PaneQueries::Title}) {
        SCOPED_TRACE(dimension);
        QStringList whole, grouped, inCollection, inJoin;
        ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, BoundSql(), {}, dimension, whole));
        ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, BoundSql(), {always}, dimension, grouped));
        EXPECT_EQ(whole, grouped);
        ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, collection, {}, dimension, inCollection));
        ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, joined, {}, dimension, inJoin));
        EXPECT_EQ(inCollection, inJoin);
        const BoundSql road = PaneQueries::WholeLibraryValuesStatement(dimension);
        // A dimension with no whole-library statement has no plan to check, so the loop moves on.
        if (road.isEmpty())
            continue;
        // Through the index: no walk over every file.
        CppSQLite3Query plan =
            CppSQLite3Statement(db.db(), QStringLiteral("explain query plan ") + road.text()).Query();
        for (; !plan.Eof(); plan.NextRow())
            EXPECT_FALSE(plan.ColumnText(3).startsWith(QStringLiteral("SCAN Files")))
                << road.text().toStdString();
    }
    // Every dimension at once, in one walk over the files in scope.
    StoreTest::Execute(db,
                       QStringLiteral("update Files set Created_TmStmp = printf('20%02d-%02d-%02d 08:00:00', "
                                      "idFile % 3 + 18, idFile % 5 * 2 + 1, idFile % 4 * 7 + 1) where idFile "
                                      "% 4 <> 1;"));
    std::vector<int> all;
    for (const PaneQueries::DimensionInfo& d : PaneQueries::Dimensions())
        all.push_back(d.code);
    // Three scopes by two condition lists make six runs; in each, the joint read's list for every
    // dimension must equal that dimension's own read, in the same order.
    for (const BoundSql& scope : {collection, joined, always}) {
        for (const QList<BoundSql>& conditions : {QList<BoundSql>{}, QList<BoundSql>{always}}) {
            std::vector<QStringList> together;
            ASSERT_TRUE(PaneQueries::LoadDimensionValuesTogether(db, scope, conditions, all, together));
            // One list per requested dimension, in the order of all.
            ASSERT_EQ(together.size(), all.size());
            for (size_t i = 0; i < all.size(); ++i) {
                QStringList alone;
                ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, scope, conditions, all[i], alone));
                EXPECT_EQ(together[i], alone) << all[i] << " in " << scope.text().toStdString();
            }
        }
    }
    QStringList authors;
    ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, BoundSql(), {}, PaneQueries::Author, authors));
    // Five authors: "a" once for its two files, "b" and "B" apart, "é" and "Z"; the empty and the
    // null author add nothing.
    EXPECT_EQ(authors.size(), 5) << authors.join(',').toStdString();
    db.Close();
}

} // namespace
