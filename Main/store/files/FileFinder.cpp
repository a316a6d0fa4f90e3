#include "store/files/FileFinder.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/files/FileAttributes.h"
#include "store/files/FileCountLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <dirent.h>

namespace {

const QDir::Filters kEntryFilters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;

// The Windows mask "*.*" means every entry, also a name without a dot.
bool matchesEverything(const QString& mask)
{
    return mask.isEmpty() || mask == QLatin1String("*.*") || mask == QLatin1String("*");
}

QFileInfoList entriesOf(const QString& folder, const QString& mask, QDir::Filters filters)
{
    QDir dir(folder);
    if (!matchesEverything(mask))
        dir.setNameFilters({mask});
    return dir.entryInfoList(filters | QDir::CaseSensitive, QDir::Name);
}

// Qt's listing leaves out the names that are not valid UTF-8. They are listed here (decoded with
// replacement characters, so they name no file), so that the intake refuses them by name
// instead of losing them silently.
QStringList undecodableNamesOf(const QString& folder, const QString& mask)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        const QByteArray bytes(entry->d_name);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString name = decoder(bytes);
        if (!decoder.hasError())
            continue;
        if (matchesEverything(mask) || QDir::match(mask, name))
            names << name;
    }
    ::closedir(dir);
    names.sort();
    return names;
}

bool within(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
}

qint64 seconds(const QDateTime& time)
{
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}

} // namespace

void CFileFinder::SetCallback(Callback callback, void* userData)
{
    m_callback = std::move(callback);
    m_userData = userData;
}

int CFileFinder::FindFiles(const FindFileOptions& options, int limit)
{
    return run(options, limit);
}

int CFileFinder::FindAllFiles(const FindFileOptions& options)
{
    return run(options, 0);
}

int CFileFinder::run(const FindFileOptions& options, int limit)
{
    m_stop = 0;
    m_limit = limit;
    m_limitHit = false;
    m_visited.clear();
    if (atLimit())
        return 0;
    search(options);
    m_visited.clear();
    // The callers learn of the limit from this 0, wherever in the tree it was reached.
    return m_limitHit ? 0 : int(m_found.size());
}

bool CFileFinder::atLimit()
{
    if (m_limit > 0 && m_foundCount >= m_limit)
        m_limitHit = true;
    return m_limitHit;
}

void CFileFinder::notify(int event)
{
    if (m_callback)
        m_callback(*this, event, m_userData);
}

void CFileFinder::search(const FindFileOptions& options)
{
    if (atLimit())
        return;
    const QString folder = AddTrailingBackslash(options.folder);

    // Each real folder once: a symbolic link back up the tree must not start the walk again.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || m_visited.contains(real))
        return;
    m_visited.insert(real);

    if (options.subfolders) {
        const QFileInfoList dirs =
            entriesOf(folder, QString(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& dir : dirs) {
            if (m_stop)
                break;
            const QString name = dir.fileName();
            const bool excluded =
                std::any_of(options.excludedPrefixes.begin(), options.excludedPrefixes.end(),
                            [&](const QString& prefix) { return name.startsWith(prefix); });
            if (excluded)
                continue;
            FindFileOptions sub = options;
            sub.folder = folder + name;
            search(sub);
        }
    }

    m_currentFolder = folder;
    notify(FolderStarted);

    const QFileInfoList entries = entriesOf(folder, options.mask, kEntryFilters);
    for (const QFileInfo& entry : entries) {
        if (m_stop)
            break;
        // A dangling link names nothing that could be added.
        if (!entry.exists())
            continue;
        const bool ok = passes(options, entry);
        if (ok) {
            if (atLimit())
                return;
            QString path = folder + entry.fileName();
            if (entry.isDir())
                path += QLatin1Char('/');
            m_found.append(path);
            ++m_foundCount;
        }
        notify(ok ? EntryAccepted : EntryRejected);
    }
    for (const QString& name : undecodableNamesOf(folder, options.mask)) {
        if (m_stop || atLimit())
            return;
        m_found.append(folder + name);
        ++m_foundCount;
        notify(EntryAccepted);
    }
}

bool CFileFinder::passes(const FindFileOptions& options, const QFileInfo& entry)
{
    const quint32 bits = options.options;
    // A regular file always carries the archive bit: a mask with it needs no read-only test.
    const bool archived = (options.attributeMask & FILE_ATTRIBUTE_ARCHIVE) && entry.isFile();
    if ((bits & FindFileOptions::AttributeMask) && !archived &&
        !(WindowsFileAttributes(entry) & options.attributeMask))
        return false;
    if (bits & FindFileOptions::SizeBounds) {
        const quint64 size = entry.isDir() ? 0 : quint64(entry.size());
        if (size < options.minSize || size > options.maxSize)
            return false;
    }
    const qint64 modified = seconds(entry.lastModified());
    if ((bits & FindFileOptions::ModifiedBounds) &&
        !within(modified, options.modifiedMin, options.modifiedMax))
        return false;
    if (bits & FindFileOptions::CreatedBounds) {
        const QDateTime birth = entry.birthTime();
        const qint64 created = birth.isValid() ? seconds(birth) : modified;
        if (!within(created, options.createdMin, options.createdMax))
            return false;
    }
    if ((bits & FindFileOptions::AccessedBounds) &&
        !within(seconds(entry.lastRead()), options.accessedMin, options.accessedMax))
        return false;
    if ((bits & FindFileOptions::ContainedText) && !FileContainsText(options.text, entry.filePath()))
        return false;
    return true;
}

CPath CFileFinder::GetFoundPath(int index) const
{
    if (index < 0 || index >= m_found.size())
        return CPath();
    return CPath(m_found.at(index));
}

void CFileFinder::ClearFound()
{
    m_found.clear();
    m_foundCount = 0;
}

bool CFileFinder::FileContainsText(const QString& text, const QString& path)
{
    if (text.isEmpty())
        return false;
    QFile file(path);
    // An open database is never read with a descriptor of our own (it would drop the locks on it).
    if (!QFileInfo(path).isFile() || IsHeldDatabaseFile(path) || !file.open(QIODevice::ReadOnly))
        return false;

    // Bytes are compared as UTF-8 with ASCII letters folded, so Chinese text is found as it is.
    const QByteArray needle = text.toUtf8().toUpper();
    const qsizetype keep = needle.size() - 1;
    // Each round reads a chunk behind the kept tail of the previous one, so a text that spans two
    // chunks is found; the chunk is always longer than the kept tail.
    const qsizetype chunk = std::max<qsizetype>(128, 2 * needle.size());
    QByteArray buffer;
    int rounds = 0;
    for (;;) {
        const QByteArray part = file.read(chunk);
        buffer += part.toUpper();
        if (buffer.contains(needle))
            return true;
        if (++rounds % 10 == 0)
            notify(TextSearchProgress);
        if (part.size() < chunk)
            return false;
        buffer = buffer.right(keep);
    }
}
