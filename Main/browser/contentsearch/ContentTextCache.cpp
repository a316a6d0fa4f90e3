/*
 * Keeps page texts per file version in a size-limited QCache guarded by one mutex, with a table
 * naming the version last stored for each path. KeyOf builds a version from stat; callers Find
 * with it and Store under it. Storing another version of a path drops the older one at once.
 */
#include "browser/contentsearch/ContentTextCache.h"

#include <QFile>

#include <memory>

#include <sys/stat.h>

namespace {

qsizetype BytesOf(const ContentTextCache::Key& key, const ContentTextCache::Pages& pages)
{
    // Example: a 10-character path and two 100-character pages cost (10 + 200) × 2 + 3 × 32 = 516.
    qsizetype chars = key.path.size();
    for (const QString& text : pages.texts)
        chars += text.size();
    // The strings' own overhead counts too, so that many empty pages are not free.
    return chars * qsizetype(sizeof(QChar)) + (pages.texts.size() + 1) * 32;
}

} // namespace

size_t qHash(const ContentTextCache::Key& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.path, key.size, key.modifiedNs);
}

ContentTextCache::ContentTextCache(qsizetype limitBytes) : m_files(limitBytes) {}

bool ContentTextCache::KeyOf(const QString& path, Key& key)
{
    struct stat info;
    // Anything stat cannot reach, or that is not a regular file, has no key and so is never
    // cached.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    key.path = path;
    key.size = qint64(info.st_size);
    // Example: 5 seconds and 7 nanoseconds give 5000000007.
    key.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

bool ContentTextCache::Find(const Key& key, Pages& pages) const
{
    const QMutexLocker lock(&m_mutex);
    // QCache's look-up marks the file as recently used; the texts are shared, not copied.
    const Pages* found = m_files.object(key);
    if (!found)
        return false;
    pages = *found;
    return true;
}

void ContentTextCache::Store(const Key& key, const Pages& pages)
{
    auto kept = std::make_unique<Pages>(pages);
    const qsizetype cost = BytesOf(key, pages);
    const QMutexLocker lock(&m_mutex);
    // A new size or time for a known path removes the old entry rather than waiting for eviction;
    // the same key is simply replaced.
    const auto latest = m_latest.find(key.path);
    if (latest == m_latest.end())
        m_latest.insert(key.path, key);
    else if (!(*latest == key)) {
        m_files.remove(*latest);
        *latest = key;
    }
    // QCache owns the object and deletes it at once when its cost exceeds the whole limit.
    m_files.insert(key, kept.release(), cost);
}

void ContentTextCache::Clear()
{
    const QMutexLocker lock(&m_mutex);
    m_files.clear();
    m_latest.clear();
}

int ContentTextCache::Count() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_files.count());
}
