/*
 * Tests the settings database that records the default library and the folder where new libraries
 * are made, plus the key lookups in a library's SetInfo table. Each fixture test opens the
 * settings on DefaultLibrary.twk inside a ScopedDataHome and closes them in TearDown. The tests
 * cover the tables a new file gets, round trips of strings with quotes, non-Latin text, great
 * length or no value, and the results when an insert is refused, a table is dropped or the object
 * was never opened. Two death tests run an open under a host with no data folder and match what
 * that host showed before it exited.
 */
#include "store/schema/GlobalSettings.h"
#include "StoreTestSupport.h"
#include "store/files/DataFolder.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/SetInfo.h"
#include "store/sql/CppSQLite3Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace StoreTest;

namespace {

// The global settings database opened on a file in a private data folder.
class GlobalSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every test depends on this: the default folder written into a new file is compared
        // against the scoped home's data folder.
        ASSERT_EQ(GetAppDataFolder(m_host), m_home.dataFolder());
        m_path = m_home.dataFolder() + QStringLiteral("DefaultLibrary.twk");
        // An ASSERT in SetUp ends the test before its body runs, so no test body runs on unopened
        // settings.
        ASSERT_TRUE(m_settings.Open(m_path, m_host));
    }
    void TearDown() override { m_settings.Close(); }

    // Members are built in the order they are declared and destroyed in the reverse order. The
    // data home therefore outlives the settings object and its closed file.
    ScopedDataHome m_home;
    DefaultStoreHost m_host;
    GlobalSettings m_settings;
    QString m_path;
};

} // namespace

TEST_F(GlobalSettingsTest, NewFileHasItsTablesAndTheFolderForNewLibraries)
{
    EXPECT_EQ(m_settings.database().path(), m_path);
    // The database's name is the file name without its folder and its .twk extension.
    EXPECT_EQ(m_settings.database().name(), QStringLiteral("DefaultLibrary"));
    // sqlite_sequence is left out because SQLite makes it for any AUTOINCREMENT table.
    EXPECT_TRUE(SameLines(
        QueryRows(m_settings.database(),
                  QStringLiteral("select name, sql from sqlite_master where type = 'table' "
                                 "and name <> 'sqlite_sequence' order by name")),
        {QStringLiteral(
             "defaultlibrary|CREATE TABLE defaultlibrary (id INTEGER PRIMARY KEY AUTOINCREMENT, Lib "
             "VARCHAR NULL )"),
         QStringLiteral(
             "globalsetting|CREATE TABLE globalsetting (id INTEGER PRIMARY KEY AUTOINCREMENT, InfoName "
             "VARCHAR NULL,Value VARCHAR NULL )")}));
    // A new file gets exactly one globalsetting row, with id 1. It holds the data folder as the
    // folder for new libraries.
    EXPECT_EQ(QueryRows(m_settings.database(), QStringLiteral("select * from globalsetting")),
              QStringList{QStringLiteral("1|defaultPathForCreateLibrary|") + m_home.dataFolder()});
    // The library schema is not made here.
    EXPECT_EQ(StoreTest::QueryInt(m_settings.database(),
                                  QStringLiteral("select count(*) from sqlite_master where name = "
                                                 "'Files'")),
              0);

    // Reopening an existing file must not insert the default row a second time, so the count stays
    // 1.
    m_settings.Close();
    ASSERT_TRUE(m_settings.Open(m_path, m_host));
    EXPECT_EQ(
        StoreTest::QueryInt(m_settings.database(), QStringLiteral("select count(*) from globalsetting")), 1);
}

TEST_F(GlobalSettingsTest, DefaultLibraryRoundTrips)
{
    QString path = QStringLiteral("untouched");
    // A read that finds no stored library still returns 1 and leaves its argument as it was.
    EXPECT_EQ(m_settings.GetDefaultLibrary(path), 1);
    EXPECT_EQ(path, QStringLiteral("untouched"));

    // The cases mix a 300-character folder with non-Latin names, apostrophes that SQL must quote,
    // printf and QString::arg placeholders, and a null QString.
    const QString longPath =
        QStringLiteral("/home/用户/") + QString(300, QLatin1Char('d')) + QStringLiteral("/库.twk");
    const QString cases[] = {QStringLiteral("/home/me/O'Brien's 库.twk"), longPath,
                             QStringLiteral("/x/%1 %s.twk"), QString()};
    for (const QString& stored : cases) {
        EXPECT_EQ(m_settings.SetDefaultLibrary(stored), 1);
        QString read = QStringLiteral("before");
        EXPECT_EQ(m_settings.GetDefaultLibrary(read), 1);
        EXPECT_EQ(read, stored);
        // Each Set replaces the single row with id 1 instead of adding a row.
        EXPECT_EQ(StoreTest::QueryInt(m_settings.database(),
                                      QStringLiteral("select count(*) from defaultlibrary where id = 1")),
                  1);
    }
}

TEST_F(GlobalSettingsTest, FailedInsertKeepsThePreviousDefaultLibrary)
{
    ASSERT_EQ(m_settings.SetDefaultLibrary(QStringLiteral("/libs/a.twk")), 1);
    // From here on the trigger aborts every insert into defaultlibrary, so the next Set fails
    // inside SQLite.
    ASSERT_EQ(RunScript(m_settings.database(),
                        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON defaultlibrary "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;")),
              QString());
    // The failed write returns 0, and the read below still finds "/libs/a.twk": the refused insert
    // did not lose the old value.
    EXPECT_EQ(m_settings.SetDefaultLibrary(QStringLiteral("/libs/b.twk")), 0);
    QString path;
    EXPECT_EQ(m_settings.GetDefaultLibrary(path), 1);
    EXPECT_EQ(path, QStringLiteral("/libs/a.twk"));
}

TEST_F(GlobalSettingsTest, DefaultLibraryReadErrorGivesZero)
{
    // With the table gone, both default-library calls report 0 rather than throwing. The folder
    // calls at the end of the next test throw instead.
    ASSERT_EQ(RunScript(m_settings.database(), QStringLiteral("drop table defaultlibrary;")), QString());
    QString path;
    EXPECT_EQ(m_settings.GetDefaultLibrary(path), 0);
    EXPECT_EQ(m_settings.SetDefaultLibrary(QStringLiteral("/x.twk")), 0);
}

TEST_F(GlobalSettingsTest, FolderForNewLibrariesRoundTrips)
{
    EXPECT_EQ(m_settings.SetDefaultLibraryFolder(QStringLiteral("/data/it's here/")), 1);
    QString folder;
    EXPECT_EQ(m_settings.GetDefaultLibraryFolder(folder), 1);
    EXPECT_EQ(folder, QStringLiteral("/data/it's here/"));

    // Without the row, the read returns 0 and does not touch its argument.
    ASSERT_EQ(RunScript(m_settings.database(), QStringLiteral("delete from globalsetting;")), QString());
    folder = QStringLiteral("kept");
    EXPECT_EQ(m_settings.GetDefaultLibraryFolder(folder), 0);
    EXPECT_EQ(folder, QStringLiteral("kept"));

    ASSERT_EQ(RunScript(m_settings.database(), QStringLiteral("drop table globalsetting;")), QString());
    // Unlike the default-library calls, the folder calls let the SQLite exception through.
    EXPECT_THROW(m_settings.GetDefaultLibraryFolder(folder), CppSQLite3Exception);
    EXPECT_THROW(m_settings.SetDefaultLibraryFolder(folder), CppSQLite3Exception);
}

TEST(GlobalSettingsOpen, FailsWhenTheFileCannotBeOpened)
{
    ScopedDataHome home;
    DefaultStoreHost host;
    // A parent folder that does not exist makes Open fail instead of creating the missing folders.
    EXPECT_FALSE(
        GlobalSettings().Open(home.path() + QStringLiteral("/missing/folder/DefaultLibrary.twk"), host));
}

// Before the program opens it (or when it could not): no default library, and none is recorded.
TEST(GlobalSettingsOpen, UnopenedHasNoDefaultLibraryAndRecordsNone)
{
    // A default-constructed object that was never opened.
    GlobalSettings settings;
    QString path = QStringLiteral("kept");
    EXPECT_EQ(settings.GetDefaultLibrary(path), 0);
    EXPECT_EQ(path, QStringLiteral("kept"));
    EXPECT_EQ(settings.SetDefaultLibrary(QStringLiteral("/x.twk")), 0);
}

TEST(LibrarySetting, ReadsAndWritesSetInfoByKey)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    QString value;
    // A new library's SetInfo already holds values for these two keys.
    EXPECT_EQ(GetLibrarySetting(lib.db(), QString::fromLatin1(kSettingIsRepository), value), 1);
    EXPECT_EQ(value, QStringLiteral("NO"));
    EXPECT_EQ(GetLibrarySetting(lib.db(), QString::fromLatin1(kSettingWorkspaceType), value), 1);
    EXPECT_EQ(value, QStringLiteral("2"));

    // A value of more than 400 characters with an apostrophe in it.
    const QString repository =
        QStringLiteral("/srv/") + QString(400, QLatin1Char('r')) + QStringLiteral("/O'R/");
    EXPECT_EQ(SetLibrarySetting(lib.db(), QString::fromLatin1(kSettingRepository), repository), 1);
    EXPECT_EQ(GetLibrarySetting(lib.db(), QString::fromLatin1(kSettingRepository), value), 1);
    EXPECT_EQ(value, repository);

    value = QStringLiteral("kept");
    // An unknown key returns 0 and leaves the output as it was.
    EXPECT_EQ(GetLibrarySetting(lib.db(), QStringLiteral("no such key"), value), 0);
    EXPECT_EQ(value, QStringLiteral("kept"));

    ASSERT_EQ(RunScript(lib.db(), QStringLiteral("drop table SetInfo;")), QString());
    // Without the SetInfo table, both helpers throw.
    EXPECT_THROW(GetLibrarySetting(lib.db(), QStringLiteral("Workspace"), value), CppSQLite3Exception);
    EXPECT_THROW(SetLibrarySetting(lib.db(), QStringLiteral("Workspace"), value), CppSQLite3Exception);
}

namespace {

// A host without a data folder; its fatal exit says what was shown first.
class NoDataFolderHost : public DefaultStoreHost
{
public:
    QString dataFolder(const QString&) override { return QString(); }
    // Keeps only the latest text shown, which fatalExit prints.
    void message(const QString& text, const QString&, Icon, QWidget* = nullptr) override { m_shown = text; }
    // _exit skips exit handlers and the stdio flush, so stderr is flushed by hand first. Otherwise
    // the death test's pattern would find nothing to match.
    [[noreturn]] void fatalExit(int code) override
    {
        std::fprintf(stderr, "shown: %s\n", m_shown.toUtf8().constData());
        std::fflush(stderr);
        _exit(code);
    }

private:
    QString m_shown;
};

} // namespace

TEST(GlobalSettingsOpen, EndsTheProcessWhenThereIsNoDataFolder)
{
    // The "fast" style forks, and the child runs the statement directly.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DefaultLibrary.twk"));
    // Open must end the child through fatalExit with code 0, after showing the message the pattern
    // matches.
    EXPECT_EXIT(
        {
            NoDataFolderHost host;
            GlobalSettings().Open(path, host);
        },
        testing::ExitedWithCode(0), "shown: 获取工作区路径是错误");
}

TEST(LibraryOpenWithoutDataFolder, EndsTheProcessAndLeavesNoHalfLibrary)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The library is built in the parent, and only the child opens it under the failing host.
    TempLibrary lib;
    EXPECT_EXIT(
        {
            NoDataFolderHost host;
            lib.db().Open(lib.path(), host);
        },
        testing::ExitedWithCode(0), "shown: 获取工作区路径是错误");
    // After the child died, a normal open of the same file still finds every seeded row: 4 in
    // SetInfo and 80 in FExtensions.
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(StoreTest::QueryInt(lib.db(), QStringLiteral("select count(*) from SetInfo")), 4);
    EXPECT_EQ(StoreTest::QueryInt(lib.db(), QStringLiteral("select count(*) from FExtensions")), 80);
}
