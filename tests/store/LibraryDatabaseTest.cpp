/*
 * These tests check how CLibraryDatabase creates, opens, closes and interrupts a library file,
 * comparing the results with the golden schema and content rows. A fresh library must hold the
 * exact schema, encoding, version, default rows, fixed ids and SetInfo folder paths, and reopening
 * it must change nothing. Failure paths cover a file that is not a database, closing with a
 * statement still open, and an interrupt from another thread. The crash tests fork a child whose
 * SQLite auto-extension installs an update hook, and that hook exits the process at the first
 * insert into a chosen table. The parent then checks that the next open completes the half-made
 * file into the whole library.
 */
#include "store/schema/LibraryDatabase.h"
#include "LibraryGolden.h"
#include "StoreTestSupport.h"
#include "store/schema/LibrarySchema.h"
#include "store/schema/SchemaUpgrade.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlText.h"
#include "store/sql/SqliteSetup.h"

#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace StoreTest;

namespace {

// The table name is pasted into the SQL unquoted, so only plain table names can be passed here.
int count(CLibraryDatabase& db, const char* table)
{
    return StoreTest::QueryInt(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
}

QString text(CLibraryDatabase& db, const QString& sql)
{
    CppSQLite3Query query = db.db().Query(sql);
    // When there is no row, the result is a fixed marker text, so a missing row fails the
    // comparison with a readable value.
    return query.Eof() ? QStringLiteral("<no row>") : query.ColumnText(0);
}

} // namespace

// Connections on several threads must not queue on one lock around every allocation; SQLite then
// keeps no count of its memory.
TEST(LibraryConnections, KeepNoProgramWideAllocationCount)
{
    EXPECT_TRUE(SqliteSetUpForThreads());
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    // sqlite3_memory_used stays 0 only while SQLite's memory statistics are off. After the thread
    // setup and an open library, any nonzero value would mean the program-wide count is still on.
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

TEST(LibraryConnections, AWorkersReaderMapsNothing)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    CLibraryDatabase reader;
    // A connection opened with OpenReader maps no memory, while the main library connection maps a
    // positive size.
    ASSERT_TRUE(reader.OpenReader(lib.path()));
    EXPECT_EQ(reader.db().QueryInt(QStringLiteral("PRAGMA mmap_size;")), 0);
    EXPECT_GT(lib.db().db().QueryInt(QStringLiteral("PRAGMA mmap_size;")), 0);
}

TEST(NewLibrary, StoresExactlyTheFileFormat)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    // createdNew is 1 when the file was made by this open and 0 when it already existed; later
    // tests check the 0 case.
    EXPECT_EQ(lib.db().createdNew(), 1);
    EXPECT_TRUE(SameLines(SchemaRows(lib.db()), ExpectedSchemaRows()));
    EXPECT_EQ(text(lib.db(), QStringLiteral("PRAGMA encoding")), QStringLiteral("UTF-16le"));
    EXPECT_EQ(GetSchemaVersion(lib.db()), 10);
    EXPECT_EQ(count(lib.db(), "DBVersion"), 1);
    EXPECT_EQ(lib.db().name(), QStringLiteral("test"));
}

TEST(NewLibrary, HasTheDefaultRowCounts)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    struct Case
    {
        const char* table;
        int rows;
    };
    // The seeded tables have fixed default counts, and the user-data tables start empty.
    const Case cases[] = {{"FExtensions", 80}, {"MFilters", 7},        {"Tags", 26}, {"Collections", 4},
                          {"SetInfo", 4},      {"DBVersion", 1},       {"Files", 0}, {"AddedFiles", 0},
                          {"WFolders", 0},     {"SmartCollections", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(count(lib.db(), c.table), c.rows) << c.table;
}

TEST(NewLibrary, KeepsTheFixedIds)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    struct Case
    {
        const char* sql;
        const char* expected;
    };
    // Each case is one SQL query and its expected text from text(). The last one checks that
    // seeded rows leave Created as SQL null.
    const Case cases[] = {
        {"select Name || '|' || Desc || '|' || MFilters_idMfilter from FExtensions where idFExtension = 1",
         "doc|Microsoft Word 1997-2003 Document|2"},
        {"select Name from FExtensions where idFExtension = 4", "pdf"},
        {"select Name from FExtensions where idFExtension = 23", "docx"},
        {"select Name from FExtensions where idFExtension = 65", "djvu"},
        {"select Name || '|' || MFilters_idMfilter from FExtensions where idFExtension = 66", "xlsm|4"},
        {"select Name || '|' || Desc from FExtensions where idFExtension = 79", "ppa|PowerPoint Add-in"},
        {"select Name || '|' || Desc || '|' || MFilters_idMfilter from FExtensions where idFExtension = 80",
         "bat|Windows Batch File|7"},
        {"select Desc from FExtensions where Name = 'zip'", "Zip Archive"},
        {"select group_concat(idMFilter || ':' || Name, ',') from MFilters",
         "1:All,2:Documents,3:Presentations,4:Spreadsheats,5:Images,6:Videos,7:Other"},
        {"select Name from Tags where idTag = 1", "2008"},
        {"select Name from Tags where idTag = 4", "艺术"},
        {"select Name from Tags where idTag = 26", "假期"},
        {"select group_concat(idCollection || ':' || Name || ':' || idParentCollection, ',') from "
         "Collections",
         "1:通用:-1,2:工作:-1,3:财务:-1,4:个人:-1"},
        {"select Value from SetInfo where id = 1 and InfoName = 'isRepository'", "NO"},
        {"select Value from SetInfo where id = 4 and InfoName = 'WorkspaceType'", "2"},
        {"select typeof(Created) from FExtensions where idFExtension = 1", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(lib.db(), QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

TEST(NewLibrary, SetInfoNamesItsFoldersInTheDataFolder)
{
    // The name holds a single quote and non-ASCII characters. The Repository value must keep them
    // verbatim under the data folder.
    TempLibrary lib(QStringLiteral("我的'库"));
    ASSERT_TRUE(lib.open());
    const QString data = lib.home().dataFolder();
    EXPECT_EQ(
        text(lib.db(), QStringLiteral("select Value from SetInfo where id = 3 and InfoName = 'Repository'")),
        data + QStringLiteral("Repository/我的'库/"));
    const QString workspace =
        text(lib.db(), QStringLiteral("select Value from SetInfo where id = 2 and InfoName = 'Workspace'"));
    // The data folder is escaped so its characters match literally. The workspace must end in five
    // lowercase hex groups of 8-4-4-4-12 joined by underscores, followed by a slash.
    const QRegularExpression guid(
        QRegularExpression::escape(data + QStringLiteral("Workspace/")) +
        QStringLiteral("[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12}/$"));
    EXPECT_TRUE(guid.match(workspace).hasMatch()) << qPrintable(workspace);
}

TEST(NewLibrary, OpeningAgainChangesNothing)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    const QStringList schema = SchemaRows(lib.db());
    QStringList content = ContentRows(lib.db());
    content += QueryRows(lib.db(), QStringLiteral("select * from SetInfo order by id"));
    // sqlite_sequence keeps the highest autoincrement id used per table. If a reopen re-inserted
    // default rows, it would change here even if the rows were removed again.
    content += QueryRows(lib.db(), QStringLiteral("select * from sqlite_sequence order by name"));
    lib.close();

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(lib.open());
        EXPECT_EQ(lib.db().createdNew(), 0);
        EXPECT_EQ(SchemaRows(lib.db()), schema);
        QStringList again = ContentRows(lib.db());
        again += QueryRows(lib.db(), QStringLiteral("select * from SetInfo order by id"));
        again += QueryRows(lib.db(), QStringLiteral("select * from sqlite_sequence order by name"));
        EXPECT_EQ(again, content);
        lib.close();
    }
}

TEST(NewLibrary, UsesWalOnALocalDisk)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(text(lib.db(), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    // synchronous 1 is SQLite's NORMAL level. The busy time-out is 60000 ms.
    EXPECT_EQ(StoreTest::QueryInt(lib.db(), QStringLiteral("PRAGMA synchronous")), 1);
    EXPECT_EQ(lib.db().db().busyTimeout(), 60000);
}

TEST(LibraryOpen, FailsOnWhatIsNoDatabase)
{
    TempLibrary lib;
    QFile file(lib.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so opening the file must fail rather than build a
    // library over it.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_FALSE(lib.open());

    CLibraryDatabase missing;
    EXPECT_FALSE(missing.Open(lib.folder() + QStringLiteral("/no/such/folder/x.twk")));
}

TEST(LibraryOpen, CloseRaisesWhileAStatementIsOpenAndKeepsTheConnection)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    {
        // While this query object lives, its statement stays open, so Close must throw SQLITE_BUSY
        // and leave the connection open.
        CppSQLite3Query query = lib.db().db().Query(QStringLiteral("select * from Tags"));
        try {
            lib.db().Close();
            FAIL() << "close succeeded with an open statement";
        } catch (const CppSQLite3Exception& e) {
            EXPECT_EQ(e.errorCode(), SQLITE_BUSY);
        }
        EXPECT_TRUE(lib.db().isOpen());
    }
    // The query was destroyed at the end of the block above, so this Close succeeds.
    EXPECT_TRUE(lib.db().Close());
    EXPECT_FALSE(lib.db().isOpen());
    try {
        StoreTest::Execute(lib.db(), QStringLiteral("select 1"));
        FAIL();
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorMessage(), QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
    }
    EXPECT_TRUE(lib.db().Open(lib.path()));
    // Reopening the same path finds the existing file, so nothing is created.
    EXPECT_EQ(lib.db().createdNew(), 0);
}

TEST(LibraryInterrupt, StopsTheStatementRunningOnAnotherThread)
{
    CLibraryDatabase closed;
    // Interrupt on a connection that was never opened must return quietly and leave it closed.
    closed.Interrupt();
    EXPECT_FALSE(closed.isOpen());

    QSemaphore stepping;
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    StoreTest::SignalWhileStepping(lib.db(), &stepping);
    // The reader thread writes this and the main thread reads it, so it is atomic.
    std::atomic<int> code = SQLITE_OK;
    std::thread reader([&] {
        try {
            // Runs for minutes unless interrupted.
            StoreTest::QueryInt(lib.db(),
                                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                               "from n where i < 4000000000) select count(*) from n;"));
        } catch (const CppSQLite3Exception& e) {
            code = e.errorCode();
        }
    });
    // An interrupt while nothing runs yet is lost: it comes once the statement steps.
    const bool stepped = stepping.tryAcquire(1, 20000);
    // Called even if the 20 s wait timed out, so the reader cannot keep running. The join must
    // follow before any assertion that could leave the thread joinable.
    lib.db().Interrupt();
    reader.join();
    // The hook points at the local semaphore, so it is removed before that semaphore goes out of
    // scope.
    StoreTest::SignalWhileStepping(lib.db(), nullptr);
    ASSERT_TRUE(stepped);
    EXPECT_EQ(code, SQLITE_INTERRUPT);
    // The connection stays usable.
    EXPECT_EQ(StoreTest::QueryInt(lib.db(), QStringLiteral("select count(*) from SetInfo")), 4);
}

// A crash at any point of making a new library leaves a file that the next open makes complete.
// The crash is a process exit from SQLite's update hook at the first insert into a table.
namespace {

const char* g_crashTable = nullptr;

// This update hook ends the process with code 3 at the first insert into the chosen table. _exit
// runs no destructors, so the library file is left exactly as the crash found it.
void crashOnInsert(void*, int operation, const char*, const char* table, sqlite3_int64)
{
    if (operation == SQLITE_INSERT && std::strcmp(table, g_crashTable) == 0)
        _exit(3);
}

// As an auto-extension, this runs for every connection opened after it is registered and attaches
// the hook.
int installCrashHook(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_update_hook(db, crashOnInsert, nullptr);
    return SQLITE_OK;
}

void openAndCrash(const QString& path, const char* table)
{
    g_crashTable = table;
    // g_crashTable is set first because the hook reads it. This runs only inside the EXPECT_EXIT
    // child, so the parent's connections get no hook.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installCrashHook));
    CLibraryDatabase db;
    db.Open(path);
    // Reached only if the table was never inserted into. Exit code 0 then makes EXPECT_EXIT fail.
    _exit(0);
}

} // namespace

class CrashWhileCreating : public testing::TestWithParam<const char*>
{};

TEST_P(CrashWhileCreating, NextOpenGivesTheWholeLibrary)
{
    // Forked, so that the child opens the very file this test then reopens.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempLibrary reference(QStringLiteral("reference"));
    ASSERT_TRUE(reference.open());

    // It shares the reference name, so content derived from the name compares equal.
    TempLibrary lib(QStringLiteral("reference"));
    EXPECT_EXIT(openAndCrash(lib.path(), GetParam()), testing::ExitedWithCode(3), "");
    // The parent reopens the file the child left half made, and this open must finish it.
    ASSERT_TRUE(lib.open());
    EXPECT_TRUE(SameLines(SchemaRows(lib.db()), ExpectedSchemaRows()));
    EXPECT_TRUE(SameLines(ContentRows(lib.db()), ContentRows(reference.db())));
    EXPECT_EQ(StoreTest::QueryInt(lib.db(), QStringLiteral("select count(*) from SetInfo")), 4);
}

// There is one case per seeded table, so a crash is tried at the first insert into each of them.
INSTANTIATE_TEST_SUITE_P(LibraryOpen, CrashWhileCreating,
                         testing::Values("FExtensions", "MFilters", "Tags", "SetInfo", "DBVersion",
                                         "Collections"));

TEST(LinkRows, AddAndRemoveFollowTheirResultRules)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    CLibraryDatabase& db = lib.db();
    EXPECT_EQ(AddTagToFile(db, 7, 3), 1);
    // Adding a tag link that already exists returns 2 and adds no second row. Removing returns 1
    // for a row that existed and 0 when none did.
    EXPECT_EQ(AddTagToFile(db, 7, 3), 2);
    EXPECT_EQ(count(db, "Files_has_Tags"), 1);
    EXPECT_EQ(RemoveTagFromFile(db, 7, 3), 1);
    EXPECT_EQ(RemoveTagFromFile(db, 7, 3), 0);

    EXPECT_EQ(AddFileToCollection(db, 2, 7), 1);
    EXPECT_EQ(AddFileToCollection(db, 2, 7), 2);
    EXPECT_EQ(RemoveFileFromCollection(db, 2, 7), 1);
    // Unlike tags, removing a collection link that is already gone returns 2.
    EXPECT_EQ(RemoveFileFromCollection(db, 2, 7), 2);

    EXPECT_EQ(AddTagToWatchedFolder(db, 1, 5), 1);
    EXPECT_EQ(AddTagToWatchedFolder(db, 1, 5), 2);
    EXPECT_EQ(AddExtensionToWatchedFolder(db, 1, 4), 1);
    EXPECT_EQ(AddExtensionToWatchedFolder(db, 1, 4), 2);

    AddTagToFile(db, 8, 1);
    AddTagToFile(db, 8, 2);
    AddTagToFile(db, 9, 1);
    // Both of file 8's tag rows go, and file 9's row is kept.
    EXPECT_EQ(RemoveAllTagsOfFile(db, 8), 1);
    EXPECT_EQ(QueryRows(db, QStringLiteral("select * from Files_has_Tags")),
              QStringList{QStringLiteral("9|1")});

    // With the table dropped, every statement fails. The add, remove and remove-all calls then all
    // return 0 instead of throwing.
    ASSERT_EQ(RunScript(db, QStringLiteral("drop table Files_has_Tags;")), QString());
    EXPECT_EQ(AddTagToFile(db, 1, 1), 0);
    EXPECT_EQ(RemoveTagFromFile(db, 1, 1), 0);
    EXPECT_EQ(RemoveAllTagsOfFile(db, 1), 0);
}
