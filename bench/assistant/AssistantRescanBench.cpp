// Rescans a watched folder of 10,000 unchanged files, once for a direct-mode and once for a
// repository-mode library, and prints the time of a rescan and the number of database writes
// it made (rows changed and transactions committed, over every connection of the process), next
// to the floor: find's stat walk of the same folder, timed in the same run.
//
//   bench_assistant_rescan [FILES [RESCANS]]      (default 10000 files, 5 rescans)

#include "Assistant/AssistantStoreHost.h"
#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchDatabase.h"
#include "Assistant/WatchedFolderEntry.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>

namespace {

// Reset before each rescan and read after it, so they hold the writes of that rescan alone. They
// are atomic because the hooks run on whichever thread writes.
std::atomic<long> g_rowWrites{0};
std::atomic<long> g_commits{0};

void countRow(void*, int, const char*, const char*, sqlite3_int64)
{
    // sqlite3_update_hook calls this once for each row inserted, updated or deleted in a rowid
    // table.
    ++g_rowWrites;
}

int countCommit(void*)
{
    // Returning 0 lets the commit proceed; a nonzero value would turn it into a rollback.
    ++g_commits;
    return 0;
}

// Every connection the process opens counts its writes here.
int watchConnection(sqlite3* db, const char**, const struct sqlite3_api_routines*)
{
    // Hooks belong to one connection, so each new connection must install its own.
    sqlite3_update_hook(db, countRow, nullptr);
    sqlite3_commit_hook(db, countCommit, nullptr);
    return SQLITE_OK;
}

void makeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (int i = 0; i < count; ++i) {
        // Names are zero-padded to five digits, for example file00042.txt, so they sort in
        // creation order up to 99999.
        QFile file(QStringLiteral("%1/file%2.txt").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write("x");
        // Flushed first, because data still buffered would be written at close and move the
        // modification time past the value set below.
        file.flush();
        file.setFileTime(past, QFileDevice::FileModificationTime);
    }
}

void insertWatchedFolder(const QString& libraryPath, const QString& folder)
{
    CLibraryDatabase library;
    library.Open(libraryPath);
    QString escaped = folder;
    // Doubling single quotes keeps the path a single SQL literal: a'b becomes a''b.
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    // A positional insert with 18 values. It depends on WFolders having exactly these columns in
    // this order.
    library.db().Execute(
        QStringLiteral("insert into WFolders values (1, '', '%1', 1, 1, 0, 0, 0, '', 0, '', 0, '', 0, '', "
                       "0, '', 0)")
            .arg(escaped));
}

// find printing each file's path, size, modification and change time: one stat per file.
double statWalkMs(const QString& folder, int rounds)
{
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        find.start(QStringLiteral("find"),
                   {folder, QStringLiteral("-printf"), QStringLiteral("%p %s %T@ %C@\\n")});
        // No timeout, so a slow walk is timed in full rather than cut off.
        find.waitForFinished(-1);
        total += clock.nsecsElapsed();
    }
    // Nanoseconds are converted to milliseconds and averaged over the rounds.
    return total / 1e6 / rounds;
}

bool run(const QString& root, const char* label, int mode, int fileCount, int rescans)
{
    const QString libraryPath = QStringLiteral("%1/%2.twk").arg(root, QLatin1String(label));
    const QString folder = QStringLiteral("%1/%2-files").arg(root, QLatin1String(label));
    makeFiles(folder, fileCount);
    insertWatchedFolder(libraryPath, folder);

    QList<CTWatchedFolder_Entry> entries;
    ScanEnvironment environment;
    environment.pause = false;
    DocumentPropertyAccess properties;
    environment.properties = &properties;
    // Anything other than exactly one loaded entry stops this mode with a message.
    if (!LoadWatchedFolderEntries({libraryPath, mode, 1}, entries, environment.failures) ||
        entries.size() != 1) {
        std::printf("%s: the watched folder does not load\n", label);
        return false;
    }
    const CTWatchedFolder_Entry& entry = entries.first();

    QElapsedTimer clock;
    clock.start();
    // The first scan adds every file and is timed separately, outside the rescan averages.
    const int added = entry.ScanFolder(environment);
    std::printf("%-10s first scan: %d files added in %lld ms\n", label, added, qlonglong(clock.elapsed()));

    qint64 total = 0;
    double floorMs = 0;
    long rows = 0;
    long commits = 0;
    for (int i = 0; i < rescans; ++i) {
        g_rowWrites = 0;
        g_commits = 0;
        clock.restart();
        const int again = entry.ScanFolder(environment);
        total += clock.elapsed();
        rows += g_rowWrites;
        commits += g_commits;
        if (again != 0)
            std::printf("%-10s rescan %d added %d files\n", label, i + 1, again);
        // Dividing each single walk by rescans builds up the mean walk time over the loop.
        floorMs += statWalkMs(folder, 1) / rescans; // in turn with the rescans, as the machine drifts
    }
    const double rescanMs = double(total) / rescans;
    std::printf("%-10s rescan of %d unchanged files: %.1f ms on average, %.1f row writes and %.1f commits "
                "per rescan\n",
                label, fileCount, rescanMs, double(rows) / rescans, double(commits) / rescans);
    std::printf("%-10s stat walk of the folder (find): %.1f ms; rescan / stat walk: %.2fx  [goal <= 3x]\n",
                label, floorMs, rescanMs / floorMs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Set before any library is opened, so everything the run writes stays in the temporary
    // folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // Auto extensions apply only to connections opened afterwards, so this must come before both
    // runs.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));

    // A non-numeric count reads as 0 files. Rescans is held to at least 1, which keeps the
    // per-rescan averages defined.
    const int fileCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int rescans = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    bool ok = run(home.path(), "direct", 0, fileCount, rescans);
    // "&& ok" comes second, so the repository run happens even when the direct run failed.
    ok = run(home.path(), "repository", 1, fileCount, rescans) && ok;
    return ok ? 0 : 1;
}
