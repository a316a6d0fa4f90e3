/*
 * Gathers a watched folder's files through WalkFolderFiles and narrows them by extension and by
 * how recently they changed. Both collectors only adapt the walk's callback to their list type.
 * StampOf gives the size and nanosecond modification time that the settle test reads and that the
 * intake compares before and after a copy.
 */
#include "Assistant/FolderScan.h"

#include <QFile>

#include <sys/stat.h>

namespace {

QString extensionOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Examples: "/a/SCAN0001.PDF" gives "PDF", "/a/README" gives "README", "/a/.hidden" gives
    // "hidden" (dot at 0), "x.tar.gz" gives "gz".
    return dot < 0 ? name : name.mid(dot + 1);
}

} // namespace

bool CollectFolderFiles(const QString& folder, bool includeSubfolders, QList<WalkedFile>& files,
                        const std::atomic<bool>& pause)
{
    WalkFolderFiles(
        folder, includeSubfolders, [&files](WalkedFile&& file) { files.append(std::move(file)); }, pause);
    return true;
}

bool CollectFolderFiles(const QString& folder, bool includeSubfolders, QStringList& files,
                        const std::atomic<bool>& pause)
{
    WalkFolderFiles(
        folder, includeSubfolders, [&files](WalkedFile&& file) { files.append(file.path); }, pause);
    return true;
}

void FilterByExtensions(QStringList& files, const QStringList& names)
{
    files.removeIf(
        [&names](const QString& path) { return !names.contains(extensionOf(path), Qt::CaseInsensitive); });
}

void FilterByExtensions(QList<WalkedFile>& files, const QStringList& names)
{
    files.removeIf([&names](const WalkedFile& file) {
        return !names.contains(extensionOf(file.path), Qt::CaseInsensitive);
    });
}

FileStamp StampOf(const QString& path)
{
    // stat itself: a rescan looks at every file, and QFileInfo's local times cost a time-zone
    // lookup each.
    struct stat info;
    // A failed stat, such as a missing or unreadable file, yields the default stamp: exists false,
    // size and time zero.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void DropFilesBeingWritten(QStringList& files, const QDateTime& now)
{
    // now has only millisecond precision; it is scaled to nanoseconds to match the stamps.
    const qint64 nowNs = now.toMSecsSinceEpoch() * 1000000;
    files.removeIf([nowNs](const QString& path) {
        const FileStamp stamp = StampOf(path);
        if (!stamp.exists)
            return true; // gone since it was found
        // A time in the future (a skewed clock) says nothing about writing in progress.
        const qint64 age = nowNs - stamp.modifiedNs;
        // Example: a file modified 1500 ms ago has age 1.5e9 ns, under 2e9, so it is dropped; at
        // exactly 2000 ms it stays.
        return age >= 0 && age < kSettleTimeMs * 1000000;
    });
}
