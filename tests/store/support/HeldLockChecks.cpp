#include "HeldLockChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace StoreTest {

namespace {

// SQLite's shared-lock range on a database file (the pending byte at 1 GiB, then two more).
constexpr off_t kSharedFirst = 0x40000002;
constexpr off_t kSharedSize = 510;

// A descriptor of the process that still names a journal the file system no longer has.
QString deletedJournalDescriptor(const QString& path)
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(name));
        if (target.startsWith(path + QLatin1Char('-')) && target.endsWith(QLatin1String(" (deleted)")))
            return target;
    }
    return QString();
}

} // namespace

bool OtherProcessCouldTakeExclusive(const QString& path)
{
    // F_GETLK ignores our own locks, so the question is asked from a child process.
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

QString OutsideQuery(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, sql});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(shell.readAllStandardError()));
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

testing::AssertionResult PrepareProbe(TempLibrary& library)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        return testing::AssertionFailure()
               << "the sqlite3 shell is needed (scripts/install-deps.sh installs it)";
    if (!library.open())
        return testing::AssertionFailure() << "the library did not open";
    const QString error = RunScript(library.db(), QStringLiteral("create table Probe(n integer);"));
    if (!error.isEmpty())
        return testing::AssertionFailure() << error.toStdString();
    if (!QFile::exists(library.path() + QStringLiteral("-wal")))
        return testing::AssertionFailure() << "the library has no journal on disk";
    if (OtherProcessCouldTakeExclusive(library.path()))
        return testing::AssertionFailure() << "the open library holds no shared lock";
    return testing::AssertionSuccess();
}

testing::AssertionResult KeepsItsLocksAndJournal(TempLibrary& library)
{
    const QString path = library.path();
    if (OtherProcessCouldTakeExclusive(path))
        return testing::AssertionFailure() << "the process lost its shared lock";
    const QString count = OutsideQuery(path, QStringLiteral("select count(*) from Probe;"));
    if (count != QLatin1String("0"))
        return testing::AssertionFailure() << "an outside read answered " << count.toStdString();
    if (!QFile::exists(path + QStringLiteral("-wal")))
        return testing::AssertionFailure() << "an outside read deleted the journal";
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (const QString deleted = deletedJournalDescriptor(canonical); !deleted.isEmpty())
        return testing::AssertionFailure() << "the library writes into " << deleted.toStdString();
    const QString error = RunScript(library.db(), QStringLiteral("insert into Probe values (7);"));
    if (!error.isEmpty())
        return testing::AssertionFailure() << error.toStdString();
    const QString sum = OutsideQuery(path, QStringLiteral("select sum(n) from Probe;"));
    if (sum != QLatin1String("7"))
        return testing::AssertionFailure()
               << "a write after the road is not seen from outside: " << sum.toStdString();
    return testing::AssertionSuccess();
}

} // namespace StoreTest
