/*
 * Keeps a process-wide count of open connections for each database file, keyed by device and
 * inode, so a file matches under any spelling of its path. HeldDatabaseFile adds one to its file's
 * count when constructed and takes it back in release, which the destructor and move assignment
 * also call; a moved-from object holds nothing. A lookup matches the key itself or, for a name
 * ending in a side-file suffix, the file before the suffix.
 */
#include "store/dbfiles/HeldDatabaseFiles.h"

#include "store/dbfiles/DatabaseSideFiles.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <sys/stat.h>

#include <utility>

namespace {

using FileKey = std::pair<unsigned long long, unsigned long long>;

// The mutex guards counts. A count above 1 means several connections on one file, and the entry is
// removed when the last one is released.
struct Registry
{
    QMutex mutex;
    QHash<FileKey, int> counts;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Only a regular file gets a key; an empty path, a stat error or a folder gives false. stat
// follows links, so a link and its target share one key.
bool fileKey(const QByteArray& path, FileKey& key)
{
    struct stat st
    {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    key = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

bool isHeldKey(const FileKey& key)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.counts.contains(key);
}

bool isHeld(const QString& path)
{
    FileKey key;
    return fileKey(QFile::encodeName(path), key) && isHeldKey(key);
}

// Example: "lib.db-wal" is held when "lib.db" is. Only the text of the path is cut; the side file
// itself is never checked with stat.
bool isHeldJournal(const QString& path)
{
    for (const QLatin1String suffix : kDatabaseSideFileSuffixes) {
        if (path.endsWith(suffix) && isHeld(path.chopped(suffix.size())))
            return true;
    }
    return false;
}

} // namespace

bool IsHeldDatabaseFile(const QString& path)
{
    return isHeld(path) || isHeldJournal(path);
}

bool IsHeldDatabaseFile(const QString& path, unsigned long long device, unsigned long long inode)
{
    return isHeldKey({device, inode}) || isHeldJournal(path);
}

HeldDatabaseFile::HeldDatabaseFile(sqlite3* connection)
{
    const char* name = connection ? sqlite3_db_filename(connection, "main") : nullptr;
    FileKey key;
    if (!name || !fileKey(QByteArray(name), key))
        return;
    m_device = key.first;
    m_inode = key.second;
    m_held = true;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    ++r.counts[key];
}

HeldDatabaseFile::~HeldDatabaseFile()
{
    release();
}

HeldDatabaseFile::HeldDatabaseFile(HeldDatabaseFile&& other) noexcept
    : m_held(std::exchange(other.m_held, false)), m_device(other.m_device), m_inode(other.m_inode)
{}

HeldDatabaseFile& HeldDatabaseFile::operator=(HeldDatabaseFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_held = std::exchange(other.m_held, false);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

void HeldDatabaseFile::release()
{
    if (!std::exchange(m_held, false))
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const FileKey key{m_device, m_inode};
    auto it = r.counts.find(key);
    if (it != r.counts.end() && --it.value() <= 0)
        r.counts.erase(it);
}
