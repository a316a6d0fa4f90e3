#pragma once

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

// The comparable page texts of the files one library window has searched, so that its next search
// reads only what changed. Kept in memory for the window's life, within a size limit (the least
// recently used files go first). Safe to use from several threads at once.
class ContentTextCache
{
public:
    // One version of a file: a file rewritten in place gets another size or time.
    struct Key
    {
        QString path;
        qint64 size = 0;
        qint64 modifiedNs = 0;

        bool operator==(const Key&) const = default;
    };
    // The texts of the file's first pages, in page order; every page once texts holds pageCount of
    // them. A pageCount of 0: the file could not be opened.
    struct Pages
    {
        QStringList texts;
        int pageCount = 0;

        bool complete() const { return texts.size() >= pageCount; }
    };

    static constexpr qsizetype kDefaultLimitBytes = qsizetype(256) << 20;

    explicit ContentTextCache(qsizetype limitBytes = kDefaultLimitBytes);

    // The key of the file as it is on disk now; false when it cannot be looked at.
    static bool KeyOf(const QString& path, Key& key);

    bool Find(const Key& key, Pages& pages) const;
    // Replaces what is kept of the file; a file larger than the whole limit is not kept.
    void Store(const Key& key, const Pages& pages);
    void Clear();
    int Count() const;

private:
    mutable QMutex m_mutex;
    QCache<Key, Pages> m_files;
    // The version last stored of each path, so that an older one is dropped at once.
    QHash<QString, Key> m_latest;
};

size_t qHash(const ContentTextCache::Key& key, size_t seed = 0) noexcept;
