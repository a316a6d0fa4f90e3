// An open library keeps SQLite's locks whatever else the process does with the file. Closing any
// descriptor of a file drops every POSIX lock the process holds on it; an outside reader then
// becomes the last connection and deletes the "-wal" that the library still writes into.

#include "StoreTestSupport.h"
#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/dbfiles/LibraryBackup.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/sql/CppSQLite3DB.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace StoreTest;

namespace {

// SQLite's shared-lock range on a database file (the pending byte at 1 GiB, then two more).
constexpr off_t kSharedFirst = 0x40000002;
constexpr off_t kSharedSize = 510;

// Whether another process could take the write lock a closing last connection needs; F_GETLK
// ignores our own locks, so the question is asked from a child process.
bool otherProcessCouldTakeExclusive(const QString& path)
{
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        struct flock lock
        {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kSharedFirst;
        lock.l_len = kSharedSize;
        const bool free = fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
        _exit(free ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString outsideQuery(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, sql});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(shell.readAllStandardError()));
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

struct Road
{
    const char* name;
    std::function<void(const QString& path, const QString& folder)> run;
};

const Road kRoads[] = {
    {"file check", [](const QString& path, const QString&) { EXPECT_TRUE(IsLibraryFile(path)); }},
    {"stored version", [](const QString& path, const QString&) { EXPECT_GT(StoredLibraryVersion(path), 0); }},
    {"read-only connection",
     [](const QString& path, const QString&) {
         CppSQLite3DB db;
         db.openReadOnly(path);
         EXPECT_EQ(db.fileHeader(16), QByteArray("SQLite format 3\0", 16));
         db.close();
     }},
    {"second library object",
     [](const QString& path, const QString&) {
         CLibraryDatabase again;
         EXPECT_TRUE(again.Open(path));
         EXPECT_TRUE(again.Close());
     }},
    {"backup copy",
     [](const QString& path, const QString& folder) {
         EXPECT_TRUE(CopyLibraryFile(path, folder + QStringLiteral("/copy.twk")));
     }},
    {"scratch copy",
     [](const QString& path, const QString& folder) {
         const QString copy = folder + QStringLiteral("/scratch.twk");
         EXPECT_TRUE(CopyLibraryFile(path, copy, CopyDurability::Scratch));
         EXPECT_EQ(outsideQuery(copy, QStringLiteral("select count(*) from Probe;")), QStringLiteral("0"));
     }},
};

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

class HeldLocksTest : public testing::TestWithParam<Road>
{};

TEST_P(HeldLocksTest, OpenLibraryKeepsItsLocksAndItsJournal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        FAIL() << "the sqlite3 shell is needed (scripts/install-deps.sh installs it)";
    TempLibrary library;
    ASSERT_TRUE(library.open());
    ASSERT_EQ(RunScript(library.db(), QStringLiteral("create table Probe(n integer);")), QString());
    ASSERT_TRUE(QFile::exists(library.path() + QStringLiteral("-wal")));
    ASSERT_FALSE(otherProcessCouldTakeExclusive(library.path()));

    GetParam().run(library.path(), library.folder());

    EXPECT_FALSE(otherProcessCouldTakeExclusive(library.path())) << "the process lost its shared lock";
    EXPECT_EQ(outsideQuery(library.path(), QStringLiteral("select count(*) from Probe;")),
              QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(library.path() + QStringLiteral("-wal")))
        << "an outside read deleted the journal";
    ASSERT_EQ(RunScript(library.db(), QStringLiteral("insert into Probe values (7);")), QString());
    EXPECT_EQ(outsideQuery(library.path(), QStringLiteral("select sum(n) from Probe;")), QStringLiteral("7"))
        << "a write after the road is not seen from outside";
}

INSTANTIATE_TEST_SUITE_P(Roads, HeldLocksTest, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             return name.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toStdString();
                         });

TEST(HeldDatabaseFilesTest, AnOpenConnectionNamesItsFileAndJournals)
{
    TempLibrary library;
    ASSERT_TRUE(library.open());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_TRUE(IsHeldDatabaseFile(library.path() + QLatin1String(suffix))) << suffix;
    EXPECT_FALSE(IsHeldDatabaseFile(library.folder() + QStringLiteral("/other.twk")));
    {
        CppSQLite3DB reader;
        reader.openReadOnly(library.path());
    }
    EXPECT_TRUE(IsHeldDatabaseFile(library.path())) << "a second connection's close forgot the first";
    library.close();
    EXPECT_FALSE(IsHeldDatabaseFile(library.path()));
}

} // namespace
