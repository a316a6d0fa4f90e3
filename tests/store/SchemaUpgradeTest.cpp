/*
 * Builds libraries with the SQL an older program ran when it made a library and moved it from one
 * version to the next, then opens them through TempLibrary and checks that the upgrade ends at
 * version 10 with the schema and content of a new library. createdLibrary gives the version 0
 * tables and default rows, oldStep gives one step's SQL and its version bump, and libraryAt chains
 * them. Further tests cover a newer version, an empty or unmakeable version table, a half-done
 * step, dotted type names, a library stuck at version 5, a failing step, steps run after their
 * version is past, concurrent opens and read-only files.
 */
#include "store/schema/SchemaUpgrade.h"
#include "IntakeTestSupport.h"
#include "LibraryGolden.h"
#include "StoreTestSupport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryDefaultRows.h"
#include "store/schema/LibrarySchema.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlText.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace StoreTest;

namespace {

// One FExtensions row with an automatic id, the type's name and description, NULL in the fourth
// column and the group number.
QString typeInsert(const DefaultFileType& type)
{
    return QStringLiteral("insert into FExtensions values (NULL, '%1', '%2', NULL, %3);\n")
        .arg(QString::fromUtf8(type.name), QString::fromUtf8(type.description))
        .arg(type.group);
}

// The statements with which older programs made a library and moved it to each version.
QString createdLibrary()
{
    // Every table definition, the default types, groups, tags and four SetInfo rows; no DBVersion
    // table, so this is version 0.
    QString sql;
    for (const LibraryTableDefinition& table : LibraryTableDefinitions())
        sql += QString::fromUtf8(table.createSql) + QLatin1Char('\n');
    for (const DefaultFileType& type : DefaultFileTypes())
        sql += typeInsert(type);
    for (const DefaultTypeGroup& group : DefaultTypeGroups())
        sql += QStringLiteral("insert into MFilters values (%1, '%2', NULL);\n")
                   .arg(group.id)
                   .arg(QLatin1String(group.name));
    for (const char* tag : DefaultTagNames())
        sql += QStringLiteral("insert into Tags values (NULL, '%1', NULL);\n").arg(QString::fromUtf8(tag));
    sql += QStringLiteral("insert into SetInfo values (1, 'isRepository', 'NO');\n"
                          "insert into SetInfo values (2, 'Workspace', '/old/Workspace/x/');\n"
                          "insert into SetInfo values (3, 'Repository', '/old/Repository/old/');\n"
                          "insert into SetInfo values (4, 'WorkspaceType', '2');\n");
    return sql;
}

// SQL that moves a library to version to, ending with a version update that only applies from
// version to - 1. Step 1 creates DBVersion at 1 and returns early. Step 5 adds the default
// collections only when createdThen is set; steps 6, 8 and others only bump the version.
QString oldStep(int to, bool createdThen)
{
    QString sql;
    switch (to) {
    case 1:
        return QStringLiteral(
            "CREATE TABLE DBVersion (version INTEGER); insert into DBVersion values (1);\n");
    case 2:
        sql = QStringLiteral(
            "ALTER TABLE WFolders ADD UseTitle INTEGER NULL; ALTER TABLE WFolders ADD Title VARCHAR "
            "NULL; ALTER TABLE WFolders ADD  UseAuthor INTEGER NULL; ALTER TABLE WFolders ADD Author "
            "VARCHAR NULL; ALTER TABLE WFolders ADD UseSubject INTEGER NULL; ALTER TABLE WFolders ADD "
            "Subject VARCHAR NULL; ALTER TABLE WFolders ADD UseCategories INTEGER NULL; ALTER TABLE "
            "WFolders ADD Categories VARCHAR NULL; ALTER TABLE WFolders ADD UseComments INTEGER NULL; "
            "ALTER TABLE WFolders ADD Comments VARCHAR NULL;\n");
        break;
    case 3:
        sql = QStringLiteral("ALTER TABLE WFolders ADD UseTags INTEGER NULL;\n");
        break;
    case 4:
        sql = QStringLiteral("ALTER TABLE Collections ADD idParentCollection INTEGER NULL;\n");
        break;
    case 5:
        if (createdThen) {
            for (const char* name : DefaultCollectionNames())
                sql += QStringLiteral("insert into Collections values (NULL, '%1', NULL, -1);\n")
                           .arg(QString::fromUtf8(name));
        }
        break;
    case 7:
        for (const DefaultFileType& type : Version7FileTypes())
            sql += typeInsert(type);
        break;
    case 9:
        sql = QStringLiteral("INSERT INTO FExtensions VALUES (NULL, 'bat', 'Windows Batch File', NULL, 7);\n"
                             "UPDATE FExtensions SET Desc = 'Zip Archive' where Name = 'zip';\n");
        break;
    case 10:
        sql = QStringLiteral(
            "Create Table AddedFiles (idAddedFile INTEGER PRIMARY KEY AUTOINCREMENT, FileID INTEGER "
            "NULL, FileName VARCHAR NULL, CreatedHi INTEGER NULL, CreatedLo INTEGER NULL);\n");
        break;
    default:
        break;
    }
    // For example, to = 3 appends "update DBVersion set version = 3 where version = 2;".
    return sql +
           QStringLiteral("update DBVersion set version = %1 where version = %2;\n").arg(to).arg(to - 1);
}

// A library as an older program left it: made at version madeAt, then upgraded to version.
QString libraryAt(int version, int madeAt)
{
    // Steps 1 to version run in order, each told whether madeAt is below it; libraryAt(5, 4) gives
    // step 5 createdThen true and so inserts the collections, while libraryAt(4) stops before step
    // 5.
    QString sql = createdLibrary();
    for (int to = 1; to <= version; ++to)
        sql += oldStep(to, madeAt < to);
    return sql;
}

QString libraryAt(int version)
{
    return libraryAt(version, 0);
}

int count(CLibraryDatabase& db, const QString& sql)
{
    return StoreTest::QueryInt(db, sql);
}

// The full state compared before and after an open: schema rows, content rows and SetInfo sorted
// by id.
QStringList everything(CLibraryDatabase& db)
{
    return SchemaRows(db) + ContentRows(db) +
           QueryRows(db, QStringLiteral("select * from SetInfo order by id"));
}

// The content of a new library; without the default collections when the library was made before
// the version that adds them.
QStringList freshContent(bool withCollections)
{
    // Content of a library opened new; EXPECT is used rather than ASSERT because ASSERT only works
    // in functions returning void.
    TempLibrary fresh(QStringLiteral("fresh"));
    EXPECT_TRUE(fresh.open());
    if (!withCollections)
        RunScript(fresh.db(), QStringLiteral("delete from Collections;"));
    return ContentRows(fresh.db());
}

} // namespace

// The version a library was left at and the madeAt value passed to libraryAt.
struct OldLibrary
{
    int version;
    int madeAt;
};

class UpgradeFromOlderVersion : public testing::TestWithParam<OldLibrary>
{};

TEST_P(UpgradeFromOlderVersion, EndsInTheStateOfANewLibrary)
{
    const OldLibrary old = GetParam();
    TempLibrary lib;
    // RunScript returns an empty string when the whole script ran.
    ASSERT_EQ(RunScript(lib.path(), libraryAt(old.version, old.madeAt)), QString());

    ASSERT_TRUE(lib.open());
    // createdNew 0: the file existed, so the open upgraded rather than created it.
    EXPECT_EQ(lib.db().createdNew(), 0);
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    EXPECT_TRUE(SameLines(SchemaRows(lib.db()), ExpectedSchemaRows()));
    // Collections are expected only when the old library ran step 5: {4, 0} gives none, {5, 4}
    // gives them.
    EXPECT_TRUE(SameLines(ContentRows(lib.db()), freshContent(old.madeAt < 5 && old.version >= 5)));
    const QStringList state = everything(lib.db());
    // A second open of the upgraded file must change nothing.
    lib.close();

    ASSERT_TRUE(lib.open());
    EXPECT_TRUE(SameLines(everything(lib.db()), state));
}

INSTANTIATE_TEST_SUITE_P(SchemaUpgrade, UpgradeFromOlderVersion,
                         testing::Values(OldLibrary{0, 0}, OldLibrary{1, 0}, OldLibrary{2, 0},
                                         OldLibrary{3, 0}, OldLibrary{4, 0}, OldLibrary{5, 0},
                                         OldLibrary{5, 4}, OldLibrary{6, 4}, OldLibrary{7, 4},
                                         OldLibrary{8, 4}, OldLibrary{9, 4}, OldLibrary{10, 4}),
                         [](const testing::TestParamInfo<OldLibrary>& info) {
                             // For example "Version5MadeAt4".
                             return "Version" + std::to_string(info.param.version) + "MadeAt" +
                                    std::to_string(info.param.madeAt);
                         });

TEST(SchemaUpgrade, LibraryAtVersionFourNotCreatedNowGetsNoCollections)
{
    TempLibrary lib;
    ASSERT_EQ(RunScript(lib.path(), libraryAt(4)), QString());
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    // Version 4 never ran step 5, and the upgrade does not add the collections.
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from Collections")), 0);
}

TEST(SchemaUpgrade, NewerVersionIsLeftAlone)
{
    TempLibrary lib;
    // Version 12 lies beyond the last known step.
    ASSERT_EQ(RunScript(lib.path(), libraryAt(10, 0) + QStringLiteral("update DBVersion set version = 12;")),
              QString());
    {
        CLibraryDatabase before;
        // The state is read through OpenConnection first, then compared with the state after a
        // full open.
        ASSERT_TRUE(before.OpenConnection(lib.path()));
        const QStringList state = everything(before);
        before.Close();
        ASSERT_TRUE(lib.open());
        EXPECT_EQ(GetSchemaVersion(lib.db()), 12);
        EXPECT_TRUE(SameLines(everything(lib.db()), state));
    }
}

TEST(SchemaUpgrade, EmptyVersionTableCountsAsVersionOne)
{
    TempLibrary lib;
    // With DBVersion emptied the open treats the library as version 1, upgrades it and leaves one
    // version row.
    ASSERT_EQ(RunScript(lib.path(), libraryAt(1) + QStringLiteral("delete from DBVersion;")), QString());
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from DBVersion")), 1);
    EXPECT_TRUE(SameLines(SchemaRows(lib.db()), ExpectedSchemaRows()));
    EXPECT_TRUE(SameLines(ContentRows(lib.db()), freshContent(false)));
}

TEST(SchemaUpgrade, ColumnsAddedByAnInterruptedStepAreNotAddedAgain)
{
    TempLibrary lib;
    // Two of step 2's ten columns already exist; the upgrade must add the rest without failing on
    // these two.
    ASSERT_EQ(
        RunScript(lib.path(), libraryAt(1) + QStringLiteral("ALTER TABLE WFolders ADD UseTitle INTEGER NULL;"
                                                            "ALTER TABLE WFolders ADD Title VARCHAR NULL;")),
        QString());
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    EXPECT_TRUE(SameLines(SchemaRows(lib.db()), ExpectedSchemaRows()));
}

TEST(SchemaUpgrade, DottedTypeFoldsIntoTheBareType)
{
    TempLibrary lib;
    // A dotted '.pdf' type in group 2, a file using it and a watched folder linked to it.
    ASSERT_EQ(
        RunScript(lib.path(),
                  libraryAt(5, 0) +
                      QStringLiteral("insert into FExtensions values (NULL, '.pdf', 'x', NULL, 2);"
                                     "insert into Files (Path, Name, FExtensions_idFExtension) "
                                     "values ('/a.pdf', 'a.pdf', last_insert_rowid());"
                                     "insert into WFolders (Path) values ('/w');"
                                     "insert into WFolders_has_FExtensions values (1, (select idFExtension "
                                     "from FExtensions where Name = '.pdf'));")),
        QString());
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    // After the upgrade both point at id 4, and only one type name ends in pdf.
    EXPECT_EQ(QueryRows(lib.db(), QStringLiteral("select FExtensions_idFExtension from Files")),
              QStringList{QStringLiteral("4")});
    EXPECT_EQ(QueryRows(lib.db(), QStringLiteral("select * from WFolders_has_FExtensions")),
              QStringList{QStringLiteral("1|4")});
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from FExtensions where Name like '%pdf'")), 1);
}

// An older program stopped at version 5 on a dotted type without a bare twin, and inserted the
// version 7 types again on every open.
TEST(SchemaUpgrade, LibraryStuckAtVersionFiveIsRepaired)
{
    // The damage: a dotted '.xyz' without a bare twin and a file using it, the version 7 types
    // inserted twice, a folder link and a file b.ppa pointing at the highest type id of the first
    // repeat, and the bat row and AddedFiles table already present while the version stays 5.
    QString damage =
        QStringLiteral("insert into FExtensions values (NULL, '.xyz', 'X File', NULL, 7);"
                       "insert into Files (Path, Name, FExtensions_idFExtension) values ('/a.xyz', "
                       "'a.xyz', last_insert_rowid());");
    QString repeatedTypes;
    for (const DefaultFileType& type : Version7FileTypes())
        repeatedTypes += typeInsert(type);
    damage += repeatedTypes;
    damage += QStringLiteral("insert into WFolders (Path) values ('/watched');"
                             "insert into WFolders_has_FExtensions values (1, (select max(idFExtension) from "
                             "FExtensions));");
    damage +=
        QStringLiteral("insert into Files (Path, Name, FExtensions_idFExtension) values ('/b.ppa', 'b.ppa', "
                       "(select max(idFExtension) from FExtensions));");
    damage += repeatedTypes;
    damage += QStringLiteral(
        "INSERT INTO FExtensions VALUES (NULL, 'bat', 'Windows Batch File', NULL, 7);"
        "Create Table AddedFiles (idAddedFile INTEGER PRIMARY KEY AUTOINCREMENT, FileID INTEGER "
        "NULL, FileName VARCHAR NULL, CreatedHi INTEGER NULL, CreatedLo INTEGER NULL);");
    TempLibrary lib;
    ASSERT_EQ(RunScript(lib.path(), libraryAt(5, 0) + damage), QString());

    ASSERT_TRUE(lib.open());
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    EXPECT_TRUE(SameLines(SchemaRows(lib.db()), ExpectedSchemaRows()));
    // 81 is the 80 types of a normal upgraded library plus xyz; the duplicates are gone.
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from FExtensions")), 81);
    EXPECT_EQ(
        count(lib.db(), QStringLiteral("select count(*) from (select Name from FExtensions group by Name "
                                       "having count(*) > 1)")),
        0);
    // a.xyz now points at the bare xyz type, and b.ppa at the single ppa left.
    EXPECT_EQ(
        QueryRows(lib.db(), QStringLiteral("select f.Name, t.Name from Files f join FExtensions t on "
                                           "t.idFExtension = f.FExtensions_idFExtension order by f.Name")),
        (QStringList{QStringLiteral("a.xyz|xyz"), QStringLiteral("b.ppa|ppa")}));
    EXPECT_EQ(
        QueryRows(lib.db(), QStringLiteral("select t.Name from WFolders_has_FExtensions l join FExtensions t "
                                           "on t.idFExtension = l.FExtensions_idFExtension")),
        QStringList{QStringLiteral("ppa")});
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from FExtensions where Name = 'bat'")), 1);
}

TEST(SchemaUpgrade, VersionEightWithBatKeepsOneBat)
{
    TempLibrary lib;
    // A version 8 library that already holds a bat row with another description.
    ASSERT_EQ(
        RunScript(lib.path(), libraryAt(8, 4) + QStringLiteral("insert into FExtensions values (NULL, 'bat', "
                                                               "'Batch', NULL, 7);")),
        QString());
    ASSERT_TRUE(lib.open());
    // Step 9 leaves one bat, with its own description.
    EXPECT_EQ(QueryRows(lib.db(), QStringLiteral("select Desc from FExtensions where Name = 'bat'")),
              QStringList{QStringLiteral("Windows Batch File")});
}

// A step that fails is undone and ends the chain: the later steps wait for the next open instead
// of running against a version that did not move.
TEST(SchemaUpgrade, FailingStepLeavesTheVersionAndRunsNoLaterStep)
{
    TempLibrary lib;
    // The trigger aborts every update on Files, so the step that repoints files from '.pdf' fails.
    ASSERT_EQ(RunScript(lib.path(),
                        libraryAt(5, 0) +
                            QStringLiteral("insert into FExtensions values (NULL, '.pdf', 'x', NULL, 2);"
                                           "insert into Files (Path, Name, FExtensions_idFExtension) "
                                           "values ('/a.pdf', 'a.pdf', last_insert_rowid());"
                                           "CREATE TRIGGER refuse BEFORE UPDATE ON Files BEGIN SELECT "
                                           "RAISE(ABORT, 'refused'); END;")),
              QString());
    // Each of three opens still succeeds, stays at version 5 and keeps all 66 types.
    for (int open = 0; open < 3; ++open) {
        ASSERT_TRUE(lib.open());
        EXPECT_EQ(GetSchemaVersion(lib.db()), 5);
        EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from FExtensions")), 66);
        lib.close();
    }
}

// What a second process does after it read the version before the first process upgraded.
TEST(SchemaUpgrade, StepsDoNothingOnceTheirVersionIsPast)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    const QStringList state = everything(lib.db());
    using Step = bool (*)(CLibraryDatabase&);
    // Every step run on a library that is already current must leave all rows and the schema
    // unchanged.
    const Step steps[] = {CreateVersionTable, UpgradeToVersion2, UpgradeToVersion3, UpgradeToVersion4,
                          UpgradeToVersion5,  UpgradeToVersion6, UpgradeToVersion7, UpgradeToVersion8,
                          UpgradeToVersion9,  UpgradeToVersion10};
    lib.db().setCreatedNew(1);
    for (Step step : steps)
        EXPECT_TRUE(step(lib.db()));
    EXPECT_TRUE(SameLines(everything(lib.db()), state));
}

namespace {

// Opens the library from several threads at once; every open must succeed.
void openConcurrently(const QString& path)
{
    // Six threads, each opening its own CLibraryDatabase on the same path; each thread writes only
    // its own slot, and a slot still at -1 after the joins fails the check too.
    std::vector<std::thread> threads;
    std::vector<int> results(6, -1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            CLibraryDatabase db;
            results[i] = db.Open(path) ? 1 : 0;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int result : results)
        EXPECT_EQ(result, 1);
}

} // namespace

// 80 types and one DBVersion row show the steps ran once, not once per thread.
TEST(SchemaUpgrade, ConcurrentOpensUpgradeOnce)
{
    TempLibrary lib;
    ASSERT_EQ(RunScript(lib.path(), libraryAt(6, 4)), QString());
    openConcurrently(lib.path());
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from FExtensions")), 80);
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from DBVersion")), 1);
}

// Six opens of a file that does not exist yet must leave one library, with four SetInfo rows
// rather than more.
TEST(SchemaUpgrade, ConcurrentOpensOfANewFileCreateOneLibrary)
{
    TempLibrary lib;
    openConcurrently(lib.path());
    ASSERT_TRUE(lib.open());
    EXPECT_TRUE(SameLines(SchemaRows(lib.db()), ExpectedSchemaRows()));
    EXPECT_TRUE(SameLines(ContentRows(lib.db()), freshContent(true)));
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from SetInfo")), 4);
}

TEST(SchemaUpgrade, VersionTableThatCannotBeMadeFailsTheOpen)
{
    TempLibrary lib;
    // A view named like the version table can be neither read as a version nor replaced.
    ASSERT_EQ(RunScript(lib.path(),
                        createdLibrary() + QStringLiteral("CREATE VIEW DBVersion AS SELECT 'x' AS version "
                                                          "WHERE 0;")),
              QString());
    EXPECT_FALSE(lib.open());
}

namespace {

// A library file and its folder that this process cannot write, also when the tests run as root.
struct ReadOnlyLibrary
{
    // folder is made from the library's folder before the body makes the file readable by its
    // owner only.
    explicit ReadOnlyLibrary(const TempLibrary& lib) : folder(lib.folder())
    {
        QFile::setPermissions(lib.path(), QFile::ReadOwner);
    }
    ReadOnlyFolder folder;
};

} // namespace

// A library already at version 10 needs no writes, so it opens read-only.
TEST(SchemaUpgrade, ReadOnlyLibraryAtTheCurrentVersionOpens)
{
    TempLibrary lib;
    ASSERT_EQ(RunScript(lib.path(), libraryAt(10, 4)), QString());
    ReadOnlyLibrary readOnly(lib);
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    EXPECT_EQ(count(lib.db(), QStringLiteral("select count(*) from FExtensions")), 80);
}

// Without DBVersion the open would have to write the table, which the read-only file refuses, so
// the open fails.
TEST(SchemaUpgrade, ReadOnlyLibraryWithoutVersionTableFailsToOpen)
{
    TempLibrary lib;
    ASSERT_EQ(RunScript(lib.path(), createdLibrary()), QString());
    ReadOnlyLibrary readOnly(lib);
    EXPECT_FALSE(lib.open());
}
