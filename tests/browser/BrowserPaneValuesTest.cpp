// The browser pane's values statements: each value once and in the value's order, whatever order
// the files were added in.

#include "LibraryFixture.h"
#include "StoreTestSql.h"

#include "store/schema/LibraryDatabase.h"
#include "store/tables/PaneQueries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
        StoreTest::Execute(
            db, QStringLiteral("insert into FExtensions (Name) select '%1' where not exists (select 1 from "
                               "FExtensions where Name = '%1');")
                    .arg(QString::fromLatin1(f.extension)));
        FixtureFile row;
        row.name = QStringLiteral("x.") + QString::fromLatin1(f.extension);
        row.path = dir.path() + "/" + row.name;
        row.title = QString::fromUtf8(f.title);
        row.extensionId =
            StoreTest::QueryInt(db, QStringLiteral("select idFExtension from FExtensions where Name = '%1';")
                                        .arg(QString::fromLatin1(f.extension)));
        const int id = AddFixtureFile(db, row);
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
        const QString statement = PaneQueries::DimensionValuesStatement(QString(), {}, c.dimension).text();
        EXPECT_TRUE(statement.contains(QString::fromLatin1(c.group), Qt::CaseInsensitive))
            << statement.toStdString();
        QStringList values;
        ASSERT_TRUE(PaneQueries::LoadDimensionValues(db, QString(), {}, c.dimension, values)) << c.group;
        EXPECT_EQ(values, c.values) << c.group;
    }
    db.Close();
}

} // namespace
