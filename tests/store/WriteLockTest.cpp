// Work that has nothing to write must not take the library's write lock: another program writing
// to the library would otherwise make it wait, and every empty commit costs a disk sync.

#include "StoreTestSupport.h"
#include "store/intake/FileIntake.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/schema/SchemaUpgrade.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include "IntakeFixture.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace StoreTest;

namespace {

// Counts the write transactions one connection commits and the times it met another
// connection's write lock (it then gives up at once instead of waiting).
class WriteWatch
{
public:
    explicit WriteWatch(sqlite3* db) : m_db(db)
    {
        sqlite3_commit_hook(m_db, onCommit, this);
        sqlite3_busy_handler(m_db, onBusy, this);
    }
    ~WriteWatch()
    {
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_busy_handler(m_db, nullptr, nullptr);
    }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    int commits = 0;
    int busy = 0;

private:
    static int onCommit(void* watch)
    {
        ++static_cast<WriteWatch*>(watch)->commits;
        return 0;
    }
    static int onBusy(void* watch, int)
    {
        ++static_cast<WriteWatch*>(watch)->busy;
        return 0;
    }
    sqlite3* m_db;
};

// Commits of every connection opened while it lives (the open's own transactions run before a
// WriteWatch could be attached).
class CommitCounter
{
public:
    CommitCounter()
    {
        s_commits = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watch));
    }
    ~CommitCounter() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watch)); }
    CommitCounter(const CommitCounter&) = delete;
    CommitCounter& operator=(const CommitCounter&) = delete;

    int commits() const { return s_commits; }

private:
    static int watch(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        sqlite3_commit_hook(
            db,
            [](void*) {
                ++s_commits;
                return 0;
            },
            nullptr);
        return SQLITE_OK;
    }
    static inline int s_commits = 0;
};

// Another program's write transaction on the library, for the object's life.
class OtherWriter
{
public:
    explicit OtherWriter(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) == SQLITE_OK)
            m_locked = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherWriter()
    {
        if (m_locked)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    bool locked() const { return m_locked; }

private:
    sqlite3* m_db = nullptr;
    bool m_locked = false;
};

struct ReopenCase
{
    const char* name;
    const char* change; // made to the closed library before it is opened again
    bool writes;
    int version; // after the open
};

void PrintTo(const ReopenCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryReopen : public testing::TestWithParam<ReopenCase>
{};

TEST_P(LibraryReopen, WritesOnlyWhatIsMissing)
{
    const ReopenCase& c = GetParam();
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    lib.close();
    if (c.change) {
        ASSERT_EQ(RunScript(lib.path(), QString::fromUtf8(c.change)), QString());
    }

    CommitCounter counter;
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(counter.commits() > 0, c.writes) << counter.commits() << " commits";
    EXPECT_EQ(lib.db().createdNew(), 0);
    EXPECT_TRUE(HasEveryLibraryTable(lib.db()));
    EXPECT_EQ(GetSchemaVersion(lib.db()), c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Open, LibraryReopen,
    testing::Values(ReopenCase{"UpToDate", nullptr, false, 10},
                    ReopenCase{"FromANewerProgram", "update DBVersion set version = 11;", false, 11},
                    ReopenCase{"OneStepBehind", "update DBVersion set version = 9;", true, 10},
                    ReopenCase{"TableMissing", "drop table Conditions;", true, 10},
                    ReopenCase{"NoVersionTable", "drop table DBVersion;", true, 10}),
    [](const testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

TEST(LibraryReopenWhileAnotherWrites, OpensAndReads)
{
    TempLibrary lib;
    ASSERT_TRUE(lib.open());
    lib.close();
    OtherWriter other(lib.path());
    ASSERT_TRUE(other.locked());
    ASSERT_TRUE(lib.open());
    EXPECT_EQ(StoreTest::QueryInt(lib.db(), QStringLiteral("select count(*) from Tags")), 26);
}

// A rescan of files the library holds unchanged, in place and through the repository import.
class UnchangedIntake : public IntakeFixture, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (repository()) {
            context.repositoryFlag = 1;
            info.context = &context;
            info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
        }
    }
    bool repository() const { return GetParam(); }
    IntakeResult run(const QStringList& paths)
    {
        FileIntake intake(context, nullptr, IntakeRun::Unattended());
        return repository() ? intake.importSources(paths, info) : intake.addInPlace(paths);
    }

    RepositoryInfo info;
};

TEST_P(UnchangedIntake, TakesNoWriteLockUntilAFileIsNew)
{
    QStringList paths;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        paths << make(QString::fromLatin1(name));
    ASSERT_EQ(run(paths).added, 3);

    WriteWatch watch(library.db().db().handle());
    const int knownEach = repository() ? 0 : 3; // an imported source is skipped, not reported
    {
        const IntakeResult again = run(paths);
        EXPECT_EQ(again.added, 0);
        EXPECT_EQ(again.refreshed, 0);
        EXPECT_EQ(again.known, knownEach);
        EXPECT_EQ(again.failed, 0);
        EXPECT_EQ(watch.commits, 0);
    }
    {
        OtherWriter other(library.path());
        ASSERT_TRUE(other.locked());
        const IntakeResult blocked = run(paths);
        EXPECT_EQ(blocked.known, knownEach);
        EXPECT_EQ(blocked.failed, 0);
        EXPECT_EQ(watch.busy, 0);
    }

    // A new file among them: one batch holds its row.
    paths << make(QStringLiteral("d.txt"));
    const IntakeResult grown = run(paths);
    EXPECT_EQ(grown.added, 1);
    EXPECT_EQ(grown.known, knownEach);
    EXPECT_EQ(watch.commits, 1);
    EXPECT_EQ(count(QStringLiteral("Files")), 4);
}

INSTANTIATE_TEST_SUITE_P(Intake, UnchangedIntake, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RepositoryImport" : "InPlace");
                         });

} // namespace
