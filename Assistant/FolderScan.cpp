#include "FolderScan.h"

#include "store/files/FileFinder.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Regular files carry the archive bit, the rest of them normal; folders neither.
constexpr quint32 kArchiveOrNormal = 0x20 | 0x80;

QString extensionOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

} // namespace

bool CollectFolderFiles(const QString& folder, bool includeSubfolders, QStringList& files,
                        const std::atomic<bool>& pause)
{
    CFileFinder finder;
    finder.SetCallback(
        [&files, &pause](CFileFinder& f, int event, void*) {
            if (event == CFileFinder::EntryAccepted)
                files.append(f.FoundPaths().constLast());
            if (pause.load())
                f.Stop();
        },
        nullptr);
    FindFileOptions options;
    options.folder = folder;
    options.subfolders = includeSubfolders ? 1 : 0;
    options.options = FindFileOptions::AttributeMask;
    options.attributeMask = kArchiveOrNormal;
    finder.FindAllFiles(options);
    return true;
}

void FilterByExtensions(QStringList& files, const QStringList& names)
{
    files.removeIf(
        [&names](const QString& path) { return !names.contains(extensionOf(path), Qt::CaseInsensitive); });
}

FileStamp StampOf(const QString& path)
{
    // stat itself: a rescan looks at every file, and QFileInfo's local times cost a time-zone
    // lookup each.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void DropFilesBeingWritten(QStringList& files, const QDateTime& now)
{
    const qint64 nowNs = now.toMSecsSinceEpoch() * 1000000;
    files.removeIf([nowNs](const QString& path) {
        const FileStamp stamp = StampOf(path);
        if (!stamp.exists)
            return true; // gone since it was found
        // A time in the future (a skewed clock) says nothing about writing in progress.
        const qint64 age = nowNs - stamp.modifiedNs;
        return age >= 0 && age < kSettleTimeMs * 1000000;
    });
}
