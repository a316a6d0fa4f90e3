/*
 * Copies SQLite databases through the backup API, using a read-only connection on the source and a
 * created connection on the target; each is closed by Connection's deleter when it leaves scope.
 * CopyLibraryFile removes the target and its side files before the copy and again on failure, so
 * no partial target is left. CopyFileKeepingLocks sends only held databases this way and copies
 * every other file with QFile::copy.
 */
#include "store/dbfiles/LibraryBackup.h"

#include "store/dbfiles/DatabaseSideFiles.h"
#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/dbfiles/ProtectedFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace {

struct ConnectionCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// When the open fails, a handle may still be set; connection closes it on return. The busy timeout
// is 60000 ms.
Connection openConnection(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    Connection connection(db);
    if (rc != SQLITE_OK)
        return Connection();
    sqlite3_busy_timeout(db, 60000);
    return connection;
}

bool copyInto(sqlite3* source, sqlite3* target, CopyDurability durability)
{
    if (durability == CopyDurability::Scratch)
        sqlite3_exec(target, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(target, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        return false;
    int rc = SQLITE_OK;
    // A writer holding the source is waited for up to a minute, like the busy time-out.
    for (int waits = 0; waits < 1200; ++waits) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        return false;
    // The pages carry the source's journal mode; the copy stands alone.
    return sqlite3_exec(target, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void removeDatabaseFiles(const QString& path)
{
    QFile::remove(path);
    for (const QLatin1String suffix : kDatabaseSideFileSuffixes)
        QFile::remove(path + suffix);
}

} // namespace

bool CopyLibraryFile(const QString& source, const QString& target, CopyDurability durability)
{
    // The target and its journals are removed first: never those of a database no write may replace.
    if (!QFile::exists(source) || !ProtectedFileRefusal(target).isEmpty())
        return false;
    Connection from = openConnection(source, SQLITE_OPEN_READONLY);
    if (!from)
        return false;
    removeDatabaseFiles(target);
    bool ok = false;
    {
        // The target connection closes at the end of this scope, before the removal that follows a
        // failure.
        Connection to = openConnection(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ok = to && copyInto(from.get(), to.get(), durability);
    }
    if (!ok)
        removeDatabaseFiles(target);
    return ok;
}

bool CopyFileKeepingLocks(const QString& source, const QString& target)
{
    if (!IsHeldDatabaseFile(source))
        return QFile::copy(source, target);
    // A held source never overwrites an existing target, just as QFile::copy returns false in that
    // case.
    return !QFileInfo::exists(target) && CopyLibraryFile(source, target);
}
