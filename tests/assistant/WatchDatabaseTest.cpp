/*
 * Tests the watch list, a database of library rows that each hold a path, a mode and a state,
 * through SetLibraryState, AllLibraries, OpenLibraries and RemoveLibrary. Each test opens a fresh
 * watch.twk in a temporary folder. Some tests reach the underlying SQLite connection to count
 * rows, drop the table, take a lock or log statements. The checks cover one row per path updated
 * in place, listing order, exact matching of unusual paths, persistence across connections, and a
 * false result whenever a write cannot happen.
 */
#include "Assistant/WatchDatabase.h"

#include "../store/support/StatementLog.h"
#include "store/sql/CppSQLite3DB.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WatchDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_watch.OpenWatchDatabase(m_dir.filePath(QStringLiteral("watch.twk"))));
    }

    // Creates an empty file and returns its path; the file closes when the QFile leaves scope.
    QString existingFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Counts rows straight from the librarys table, past the class's own readers.
    int rowCount()
    {
        return m_watch.database().db().QueryInt(QStringLiteral("select count(*) from librarys"));
    }

    QTemporaryDir m_dir;
    WatchDatabase m_watch;
};

TEST_F(WatchDatabaseTest, FirstReportInsertsIdOneAndLaterReportsUpdateIt)
{
    const QString lib = existingFile(QStringLiteral("a.twk"));
    ASSERT_TRUE(m_watch.SetLibraryState(lib, 1, 1));
    // The first row of an empty table gets id 1.
    EXPECT_EQ(m_watch.database().db().QueryInt(QStringLiteral("select id from librarys")), 1);
    // A second report for the same path changes that row's mode and state instead of adding a row.
    ASSERT_TRUE(m_watch.SetLibraryState(lib, 0, 0));
    const QList<WatchedLibrary> rows = m_watch.AllLibraries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().lib, lib);
    EXPECT_EQ(rows.first().mode, 0);
    EXPECT_EQ(rows.first().state, 0);
}

// A library whose file is gone stays in the answer, for the main program to tell of it.
TEST_F(WatchDatabaseTest, OpenLibrariesKeepTheTableOrderAndListMissingFiles)
{
    const QString b = existingFile(QStringLiteral("b.twk"));
    const QString a = existingFile(QStringLiteral("a.twk"));
    const QString closed = existingFile(QStringLiteral("closed.twk"));
    const QString gone = m_dir.filePath(QStringLiteral("gone.twk"));
    ASSERT_TRUE(m_watch.SetLibraryState(b, 0, 1));
    ASSERT_TRUE(m_watch.SetLibraryState(gone, 0, 1));
    ASSERT_TRUE(m_watch.SetLibraryState(closed, 1, 0));
    ASSERT_TRUE(m_watch.SetLibraryState(a, 1, 1));
    // Only state-1 rows come back, in the order they were first reported rather than sorted.
    // gone.twk is listed although its file was never made.
    EXPECT_EQ(m_watch.OpenLibraries(), (QStringList{b, gone, a}));
}

TEST_F(WatchDatabaseTest, NoOpenLibraryGivesAnEmptyAnswer)
{
    ASSERT_TRUE(m_watch.SetLibraryState(existingFile(QStringLiteral("a.twk")), 0, 0));
    EXPECT_TRUE(m_watch.OpenLibraries().isEmpty());
}

struct NameCase
{
    const char* label;
    const char* name;
};

// Lets gtest print the case's label instead of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

class WatchDatabaseNameTest : public WatchDatabaseTest, public ::testing::WithParamInterface<NameCase>
{};

TEST_P(WatchDatabaseNameTest, PathIsStoredAndFoundAgainExactly)
{
    // Two reports of one name must leave a single row, which OpenLibraries finds and RemoveLibrary
    // deletes.
    const QString lib = existingFile(QString::fromUtf8(GetParam().name));
    ASSERT_TRUE(m_watch.SetLibraryState(lib, 0, 1));
    ASSERT_TRUE(m_watch.SetLibraryState(lib, 1, 1));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(m_watch.OpenLibraries(), QStringList{lib});
    m_watch.RemoveLibrary(lib);
    EXPECT_EQ(rowCount(), 0);
}

// The names hold quotes, Qt-style %n placeholders, non-ASCII text and SQL LIKE wildcards. Each
// label becomes the suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(Names, WatchDatabaseNameTest,
                         ::testing::Values(NameCase{"quote", "O'Brien's ''lib''.twk"},
                                           NameCase{"placeholders", "%1 %2 %3 lib.twk"},
                                           NameCase{"nonAscii", "文档库 Ünï 📚.twk"},
                                           NameCase{"likeWildcards", "a_b%c.twk"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(WatchDatabaseTest, LetterCaseMakesAnotherLibrary)
{
    // The two names differ only in letter case and must give two rows, so paths match
    // case-sensitively.
    ASSERT_TRUE(m_watch.SetLibraryState(m_dir.filePath(QStringLiteral("Lib.twk")), 0, 1));
    ASSERT_TRUE(m_watch.SetLibraryState(m_dir.filePath(QStringLiteral("lib.twk")), 0, 1));
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(WatchDatabaseTest, RowsSurviveReopening)
{
    const QString lib = existingFile(QStringLiteral("a.twk"));
    ASSERT_TRUE(m_watch.SetLibraryState(lib, 1, 1));
    // A second WatchDatabase on the same file must read the row the first one wrote.
    WatchDatabase again;
    ASSERT_TRUE(again.OpenWatchDatabase(m_dir.filePath(QStringLiteral("watch.twk"))));
    EXPECT_EQ(again.OpenLibraries(), QStringList{lib});
}

TEST_F(WatchDatabaseTest, FailingWriteReportsFalse)
{
    // With the table dropped, the next write cannot succeed and must return false.
    m_watch.database().db().Execute(QStringLiteral("drop table librarys"));
    EXPECT_FALSE(m_watch.SetLibraryState(QStringLiteral("/x.twk"), 0, 1));
}

} // namespace

namespace {

// Another connection holds the watch list's write lock: a report is refused, never taken for done.
TEST_F(WatchDatabaseTest, ALockedListRefusesTheReportWithTheReason)
{
    const QString lib = existingFile(QStringLiteral("held.twk"));
    ASSERT_TRUE(m_watch.SetLibraryState(lib, 1, 0));
    WatchDatabase other;
    ASSERT_TRUE(other.OpenWatchDatabase(m_dir.filePath(QStringLiteral("watch.twk"))));
    // BEGIN EXCLUSIVE on the other connection blocks every write from m_watch until the rollback.
    // The 50 ms busy timeout keeps each refused call short.
    ASSERT_EQ(other.database().db().Execute(QStringLiteral("BEGIN EXCLUSIVE;")), 0);
    m_watch.database().db().setBusyTimeout(50);

    QString error;
    // The overload that takes an error string must fill it with the reason.
    EXPECT_FALSE(m_watch.SetLibraryState(lib, 1, 1, error));
    EXPECT_FALSE(error.isEmpty());
    // A path with no row yet is refused as well, so an insert fails the same way an update does.
    EXPECT_FALSE(m_watch.SetLibraryState(existingFile(QStringLiteral("new.twk")), 0, 1));
    QString removeError;
    EXPECT_FALSE(m_watch.RemoveLibrary(lib, removeError));

    // After the rollback, the row must still hold state 0 from before the lock, and the same
    // report now succeeds.
    ASSERT_EQ(other.database().db().Execute(QStringLiteral("ROLLBACK;")), 0);
    const QList<WatchedLibrary> rows = m_watch.AllLibraries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().state, 0);
    EXPECT_TRUE(m_watch.SetLibraryState(lib, 1, 1));
}

// A library path is a value, whatever it holds: the row is found, updated and removed by the whole
// path, no other row is touched, and no statement text holds it.
TEST_F(WatchDatabaseTest, HostilePathsAreBoundValues)
{
    const QString other = existingFile(QStringLiteral("other.twk"));
    ASSERT_TRUE(m_watch.SetLibraryState(other, 1, 1));
    // Every hostile path carries this marker, so the statement log can show whether any SQL text
    // ever contained a path.
    const QString marker = QStringLiteral("Zq9");
    const QStringList paths = {
        m_dir.filePath(marker + QStringLiteral(" a'b.twk")),
        m_dir.filePath(marker + QStringLiteral("'); drop table librarys;--")),
        m_dir.filePath(marker + QStringLiteral("' or '1'='1")),
        m_dir.filePath(marker + QStringLiteral(" %1 %2 ? 50%_\\.twk")),
        m_dir.filePath(marker + QStringLiteral("\t\x01") + QString(20000, QLatin1Char('x'))),
    };
    StatementLog log(m_watch.database().db().handle());
    for (const QString& path : paths) {
        ASSERT_TRUE(m_watch.SetLibraryState(path, 1, 1));
        ASSERT_TRUE(m_watch.SetLibraryState(path, 0, 0));
        // Each round leaves two rows, the other library and the current path, with the current one
        // last.
        EXPECT_EQ(rowCount(), 2);
        const QList<WatchedLibrary> rows = m_watch.AllLibraries();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.last().lib, path);
        EXPECT_EQ(rows.last().state, 0);
        EXPECT_EQ(rows.first().state, 1);
        // Removal by the whole path must leave only the other library's row.
        m_watch.RemoveLibrary(path);
        ASSERT_EQ(m_watch.AllLibraries().size(), 1);
        EXPECT_EQ(m_watch.AllLibraries().first().lib, other);
    }
    // No logged statement holds the marker, so the paths reached SQLite only as bound values.
    EXPECT_EQ(log.containing(marker), QStringList());
}

} // namespace
