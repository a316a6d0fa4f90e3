#include "store/files/FileFinder.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/files/FileAttributes.h"
#include "store/files/FileCountLimit.h"
#include "store/files/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The Windows mask "*.*" means every entry, also a name without a dot.
bool matchesEverything(const QString& mask)
{
    return mask.isEmpty() || mask == QLatin1String("*.*") || mask == QLatin1String("*");
}

} // namespace

// One entry of a folder as its single read gave it, and what one stat told of it when it was needed.
// Only the facts the filters read are kept, not the whole stat record (ten times their size): a
// large folder holds one entry for each of its files, and each is moved by the sort.
struct CFileFinder::Entry
{
    QString name;
    QByteArray bytes;
    quint64 size = 0;
    qint64 modified = 0; // seconds
    qint64 created = 0;  // the modification time where the file system keeps no birth time
    qint64 accessed = 0;
    unsigned char type = DT_UNKNOWN;
    bool link = false;
    bool stated = false;
};
Q_DECLARE_TYPEINFO(CFileFinder::Entry, Q_RELOCATABLE_TYPE);

namespace {

void keepFacts(const struct statx& st, CFileFinder::Entry& entry)
{
    entry.stated = true;
    entry.size = st.stx_size;
    entry.modified = st.stx_mtime.tv_sec;
    entry.created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : entry.modified;
    entry.accessed = st.stx_atime.tv_sec;
}

// What the finder lists of a folder, as Qt's listing of files and folders (hidden ones too) gives
// it: folders and regular files, links followed to them; a dangling link, a device, a pipe or a
// socket is no entry. One stat at most for an entry the folder's read tells the type of, none
// unless asked for (needFacts); a link or an entry of unknown type is looked at once more.
bool settleEntry(int dirFd, CFileFinder::Entry& entry, bool needFacts)
{
    const char* name = entry.bytes.constData();
    struct statx st
    {};
    if (entry.type == DT_UNKNOWN) {
        if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
            return false;
        keepFacts(st, entry);
        entry.link = S_ISLNK(st.stx_mode);
        entry.type = entry.link             ? DT_LNK
                     : S_ISDIR(st.stx_mode) ? DT_DIR
                     : S_ISREG(st.stx_mode) ? DT_REG
                                            : DT_UNKNOWN;
    } else if (entry.type == DT_LNK) {
        entry.link = true;
    }
    if (entry.link || (needFacts && !entry.stated)) {
        // The link's target, as every file test of the finder follows links.
        if (::statx(dirFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
            return false;
        keepFacts(st, entry);
        entry.type = S_ISDIR(st.stx_mode) ? DT_DIR : S_ISREG(st.stx_mode) ? DT_REG : DT_UNKNOWN;
    }
    return entry.type == DT_DIR || entry.type == DT_REG;
}

bool within(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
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
    m_bounds.reset();
    if (options.options & FindFileOptions::StayInside)
        m_bounds.emplace(options.folder, options.subfolders != 0);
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

    // One read of the folder for both its sub-folders and its own entries.
    QList<Entry> entries;
    QStringList undecodable;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        // A folder that cannot be read is entered with nothing in it.
        m_currentFolder = folder;
        notify(FolderStarted);
        return;
    }
    readFolder(dirFd, entries, undecodable, options.mask);
    const quint32 factBits = FindFileOptions::SizeBounds | FindFileOptions::ModifiedBounds |
                             FindFileOptions::CreatedBounds | FindFileOptions::AccessedBounds;
    const bool needFacts = (options.options & factBits) != 0;
    QList<Entry> listed;
    listed.reserve(entries.size());
    for (Entry& entry : entries) {
        if (!settleEntry(dirFd, entry, needFacts))
            continue;
        if (entry.link && m_bounds && !m_bounds->takesLink(folder + entry.name))
            continue;
        listed.append(std::move(entry));
    }
    entries.clear();

    if (options.subfolders) {
        for (const Entry& dir : std::as_const(listed)) {
            if (m_stop)
                break;
            if (dir.type != DT_DIR)
                continue;
            const bool excluded =
                std::any_of(options.excludedPrefixes.begin(), options.excludedPrefixes.end(),
                            [&](const QString& prefix) { return dir.name.startsWith(prefix); });
            if (excluded)
                continue;
            FindFileOptions sub = options;
            sub.folder = folder + dir.name;
            search(sub);
        }
    }

    m_currentFolder = folder;
    notify(FolderStarted);

    const bool everything = matchesEverything(options.mask);
    const QRegularExpression mask =
        everything ? QRegularExpression() : QRegularExpression::fromWildcard(options.mask, Qt::CaseSensitive);
    bool ended = false;
    for (const Entry& entry : std::as_const(listed)) {
        if (m_stop)
            break;
        if (!everything && !mask.match(entry.name).hasMatch())
            continue;
        const bool ok = passes(options, dirFd, folder, entry);
        if (ok) {
            if (atLimit()) {
                ended = true;
                break;
            }
            QString path = folder + entry.name;
            if (entry.type == DT_DIR)
                path += QLatin1Char('/');
            m_found.append(path);
            ++m_foundCount;
        }
        notify(ok ? EntryAccepted : EntryRejected);
    }
    ::close(dirFd);
    if (ended)
        return;
    for (const QString& name : std::as_const(undecodable)) {
        if (m_stop || atLimit())
            return;
        m_found.append(folder + name);
        ++m_foundCount;
        notify(EntryAccepted);
    }
}

void CFileFinder::readFolder(int dirFd, QList<Entry>& entries, QStringList& undecodable, const QString& mask)
{
    // The listing reads its own descriptor: closing it must leave dirFd open for the stats.
    const int readFd = ::dup(dirFd);
    DIR* dir = readFd < 0 ? nullptr : ::fdopendir(readFd);
    if (!dir) {
        if (readFd >= 0)
            ::close(readFd);
        return;
    }
    while (const dirent* found = ::readdir(dir)) {
        Entry entry;
        entry.bytes = QByteArray(found->d_name);
        if (entry.bytes == "." || entry.bytes == "..")
            continue;
        entry.type = found->d_type;
        if (DecodeEntryName(entry.bytes, entry.name)) {
            entries.append(std::move(entry));
        } else if (entry.type == DT_REG || entry.type == DT_UNKNOWN) {
            // Listed with replacement characters, so they name no file and the intake refuses them
            // by name instead of losing them silently.
            if (matchesEverything(mask) || QDir::match(mask, entry.name))
                undecodable << entry.name;
        }
    }
    ::closedir(dir);
    // By name, as the folder listing always gave them (and the import numbers them).
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    undecodable.sort();
}

bool CFileFinder::passes(const FindFileOptions& options, int dirFd, const QString& folder, const Entry& entry)
{
    const quint32 bits = options.options;
    const bool isDir = entry.type == DT_DIR;
    if (bits & FindFileOptions::AttributeMask) {
        // The attribute word of WindowsFileAttributes; the write test only when the other bits
        // leave the answer open.
        quint32 attributes = isDir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        if (entry.name.startsWith(QLatin1Char('.')))
            attributes |= FILE_ATTRIBUTE_HIDDEN;
        if (!(attributes & options.attributeMask) && (options.attributeMask & FILE_ATTRIBUTE_READONLY) &&
            ::faccessat(dirFd, entry.bytes.constData(), W_OK, 0) != 0)
            attributes |= FILE_ATTRIBUTE_READONLY;
        if (!(attributes & options.attributeMask))
            return false;
    }
    if (bits & FindFileOptions::SizeBounds) {
        const quint64 size = isDir ? 0 : entry.size;
        if (size < options.minSize || size > options.maxSize)
            return false;
    }
    if ((bits & FindFileOptions::ModifiedBounds) &&
        !within(entry.modified, options.modifiedMin, options.modifiedMax))
        return false;
    if ((bits & FindFileOptions::CreatedBounds) &&
        !within(entry.created, options.createdMin, options.createdMax))
        return false;
    if ((bits & FindFileOptions::AccessedBounds) &&
        !within(entry.accessed, options.accessedMin, options.accessedMax))
        return false;
    if ((bits & FindFileOptions::ContainedText) && !FileContainsText(options.text, folder + entry.name))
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
