#include "transfer/libraryarchive/LibraryArchiveImport.h"

#include "store/dbfiles/DatabaseSideFiles.h"
#include "store/dbfiles/ProtectedFiles.h"
#include "store/files/DiskFull.h"
#include "store/host/StoreHost.h"
#include "store/jobs/StoreJob.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/tables/ArchivedLibraryPaths.h"
#include "store/tables/ArchivedLibrarySettings.h"
#include "transfer/ZipExtractor.h"

#include "Platform/threads/JoinableThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

// Less room than this left on the destination's disk after a failed import: the disk is full.
constexpr qint64 kRoomToGoOn = 1024 * 1024;

QString Caption()
{
    return QObject::tr("沛澜智慧文档管理");
}

bool IsLink(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

// Moves what the staging folder holds into the destination by renaming (one file system). A
// folder that exists already is merged; an existing file is replaced, unless no write may replace
// it (kept receives why); a symbolic link in the destination is never written through. placed
// receives what was put into the destination.
bool MoveInto(const QString& from, const QString& to, QStringList& placed, QStringList& refused,
              QStringList& kept, const WriteRefusal& refusal)
{
    // The names are read first: the folder is not changed under its own listing. Each move then
    // looks up one name on either side.
    const int fromFd =
        ::open(QFile::encodeName(from).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int toFd =
        ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fromFd < 0 ? nullptr : ::fdopendir(fromFd);
    if (!dir || toFd < 0) {
        if (dir)
            ::closedir(dir);
        else if (fromFd >= 0)
            ::close(fromFd);
        if (toFd >= 0)
            ::close(toFd);
        return false;
    }
    QList<QByteArray> names;
    while (dirent* item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    bool ok = true;
    for (const QByteArray& name : std::as_const(names)) {
        const QString target = to + '/' + QFile::decodeName(name);
        // Most names are new in the destination: one call moves them and never replaces anything
        // (a link there included); the checks below are for the names that exist.
        if (::renameat2(fromFd, name.constData(), toFd, name.constData(), RENAME_NOREPLACE) == 0) {
            placed << target;
            continue;
        }
        const QString source = from + '/' + QFile::decodeName(name);
        if (IsLink(target)) {
            refused << target;
            continue;
        }
        const QFileInfo item(source);
        if (item.isDir() && QFileInfo(target).isDir()) {
            ok = MoveInto(source, target, placed, refused, kept, refusal) && ok;
            continue;
        }
        if (const QString why = refusal(target); !why.isEmpty()) {
            kept << why;
            continue;
        }
        if (QFileInfo(target).isDir() ||
            std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            ok = false;
            continue;
        }
        placed << target;
    }
    ::closedir(dir);
    ::close(toFd);
    return ok;
}

// Makes the staged library's rows name files below the destination it is going to; the rows
// that would lead anywhere else are taken out and named in refused. Its triggers go first, so
// that none undoes this at the next change of a row. The library gets folders of
// its own on this machine, and its watched folders wait for the user (named in paused). False
// when the library cannot be opened or written.
bool ConfineLibraryPaths(const QString& libraryPath, const QString& destination, QStringList& refused,
                         QStringList& paused, IStoreHost& host)
{
    CLibraryDatabase database;
    if (!database.Open(libraryPath, host))
        return false;
    // The staged copy is nobody's library until it is moved into place, and it is synced once
    // before that; a crash before then leaves only the private folder.
    database.SkipDiskSyncs();
    const bool confined = DropArchivedLibraryTriggers(database) &&
                          ConfineArchivedLibraryPaths(database, destination, refused) &&
                          AdoptArchivedLibrarySettings(database, host, paused);
    database.Close();
    return confined;
}

// Another library the archive holds is a file like the others, but its rows too must not lead
// out of the destination should the user ever open it. False when one cannot be prepared.
bool ConfineOtherLibraries(const QStringList& files, const QString& chosen, const QString& destination,
                           QStringList& refused, QStringList& paused, IStoreHost& host)
{
    bool ok = true;
    for (const QString& file : files) {
        if (file != chosen && file.endsWith(QLatin1String(".twk"), Qt::CaseInsensitive) &&
            IsLibraryFile(file))
            ok = ConfineLibraryPaths(file, destination, refused, paused, host) && ok;
    }
    return ok;
}

// The library's own file, or one of the files SQLite keeps beside it.
bool IsPartOfLibrary(const QString& path, const QString& library)
{
    if (path == library)
        return true;
    for (const QLatin1String suffix : kDatabaseSideFileSuffixes) {
        if (path.size() == library.size() + suffix.size() && path.startsWith(library) &&
            path.endsWith(suffix))
            return true;
    }
    return false;
}

// Puts the file's data and size on the disk. False when it cannot be opened or synced.
bool SyncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// A message's list of paths (the first ones, with the count of the rest).
QString DescribePaths(const QStringList& paths)
{
    constexpr int kShown = 10;
    QStringList lines = paths.mid(0, kShown);
    if (paths.size() > kShown)
        lines << QObject::tr("另有 %1 项").arg(paths.size() - kShown);
    return lines.join('\n');
}

// The import's work, on the job's thread when it runs on one.
bool importLibrary(const QString& destinationFolder, const QString& archivePath, const QByteArray& password,
                   QString* libraryToOpen, IStoreHost& host, const WriteRefusal& givenRefusal)
{
    const WriteRefusal refusal = givenRefusal ? givenRefusal : WriteRefusal(ProtectedFileRefusal);
    if (libraryToOpen)
        libraryToOpen->clear();
    QString destination = QDir::cleanPath(QFileInfo(destinationFolder).absoluteFilePath());
    QList<ZipEntryInfo> entries;
    if (!ReadZipEntries(archivePath, entries)) {
        host.message(QObject::tr("无法读取 ZIP 存档 %1。").arg(archivePath), Caption(), IStoreHost::Error);
        return false;
    }
    // The last library entry is the one that opens.
    QString libraryEntry;
    for (const ZipEntryInfo& entry : entries) {
        if (!entry.folder && entry.fault == ZipEntryFault::None &&
            entry.relativePath.endsWith(QLatin1String(".twk"), Qt::CaseInsensitive))
            libraryEntry = entry.relativePath;
    }
    if (libraryEntry.isEmpty()) {
        host.message(QObject::tr("ZIP 存档 %1 中没有文件库，未导入任何文件。").arg(archivePath), Caption(),
                     IStoreHost::Warning);
        return false;
    }
    if (!QFileInfo(destination).isDir() || IsLink(destination)) {
        host.message(QObject::tr("无法写入目标文件夹 %1。").arg(destination), Caption(), IStoreHost::Error);
        return false;
    }
    const QString libraryPath = destination + '/' + libraryEntry;
    // An open library (of this process, in whatever spelling) or the program's own databases are
    // never replaced: the window would go on writing into the removed file.
    if (const QString why = refusal(libraryPath); !why.isEmpty()) {
        host.message(QObject::tr("文件库未导入：%1").arg(why), Caption(), IStoreHost::Warning);
        return false;
    }
    if (Exists(libraryPath) && host.ask(QObject::tr("您正在尝试覆盖现有的库文件，您确定吗？"), Caption(),
                                        IStoreHost::OkCancel, IStoreHost::Warning) != IStoreHost::Ok)
        return true; // the existing library stays as it is, and nothing else is written

    // Everything is unpacked into a private folder inside the destination first, so that a failed
    // import leaves nothing behind and a good one only needs renames.
    const QString staging = MakePrivateFolder(destination, QStringLiteral(".pellam-import-"));
    if (staging.isEmpty()) {
        host.message(QObject::tr("无法写入目标文件夹 %1。").arg(destination), Caption(), IStoreHost::Error);
        return false;
    }
    const QString stagedLibrary = staging + '/' + libraryEntry;
    // The rows are made to name files below the destination while the library is still staged,
    // so that a library that cannot be prepared leaves the destination as it was. The library must
    // be whole on the disk before it takes its place, or a crash could leave a corrupt one there.
    // It is unpacked first, on the extraction's own thread; this one prepares and syncs it while
    // the other entries are unpacked. Its journals in the archive go first with it: SQLite takes
    // them in when it opens the library, so they must be there before the rows are confined.
    enum Stage
    {
        Unpacking,
        LibraryWritten,
        Finished
    };
    // The unpacking of a large archive takes a while; it cannot be stopped halfway.
    std::unique_ptr<IStoreProgress> activity = host.beginActivity(QObject::tr("提取 Zip 存档中..."));
    std::atomic<int> stage{Unpacking};
    ZipExtraction extraction;
    ZipExtractOptions options;
    options.first = [&](const ZipEntryInfo& entry) {
        return IsPartOfLibrary(entry.relativePath, libraryEntry);
    };
    options.afterFirst = [&] {
        stage = LibraryWritten;
        stage.notify_one();
    };
    const auto extract = [&] {
        extraction = ExtractZip(archivePath, password, staging, options);
        int unpacking = Unpacking;
        stage.compare_exchange_strong(unpacking, Finished);
        stage.notify_one();
    };
    JoinableThread extractor(QStringLiteral("ArchiveExtract"), extract);
    if (!extractor.joinable())
        extract(); // without a thread the same steps run one after the other
    stage.wait(Unpacking);
    const bool libraryWritten = stage == LibraryWritten;
    QStringList refusedRows;
    QStringList pausedFolders;
    const bool libraryPrepared =
        libraryWritten && QFileInfo(stagedLibrary).isFile() &&
        ConfineLibraryPaths(stagedLibrary, destination, refusedRows, pausedFolders, host);
    // A log the checkpoint could not fold in goes with the library and is part of it.
    const QString log = stagedLibrary + QLatin1String("-wal");
    const bool librarySynced = libraryPrepared && SyncFile(stagedLibrary) && (!Exists(log) || SyncFile(log));
    extractor.join();
    activity.reset();
    // The reports in the archive's order, whatever went first.
    QHash<QString, int> order;
    for (const ZipEntryInfo& entry : std::as_const(entries))
        order.insert(entry.name, order.value(entry.name, int(order.size())));
    std::stable_sort(extraction.skipped.begin(), extraction.skipped.end(),
                     [&](const ZipEntryReport& a, const ZipEntryReport& b) {
                         return order.value(a.name) < order.value(b.name);
                     });
    const bool libraryExtracted = extraction.files.contains(stagedLibrary);
    const bool othersConfined =
        ConfineOtherLibraries(extraction.files, stagedLibrary, destination, refusedRows, pausedFolders, host);
    const bool confined =
        extraction.opened && !extraction.stopped && libraryExtracted && libraryPrepared && othersConfined;
    QStringList placed;
    QStringList refused;
    QStringList kept;
    const bool moved =
        confined && librarySynced && MoveInto(staging, destination, placed, refused, kept, refusal);
    if (!moved) {
        for (const QString& path : placed) {
            if (QFileInfo(path).isDir() && !IsLink(path))
                RemoveFolderTree(path);
            else
                QFile::remove(path);
        }
        // Asked before the staged files go, while a full disk is still full.
        QString text = extraction.opened && !extraction.stopped && libraryExtracted && !confined
                           ? QObject::tr("数据库创建失败")
                           : CopyFailureMessage(destination, kRoomToGoOn,
                                                QObject::tr("文件库导入失败，未留下任何文件。"));
        RemoveFolderTree(staging);
        if (!extraction.skipped.isEmpty())
            text += '\n' + DescribeSkippedEntries(extraction.skipped);
        host.message(text, Caption(), IStoreHost::Error);
        return false;
    }
    RemoveFolderTree(staging);
    // Journals an old library left beside the one now replaced are not the new one's: SQLite would
    // take them into it when it opens.
    if (placed.contains(libraryPath)) {
        for (const QLatin1String suffix : kDatabaseSideFileSuffixes) {
            if (!placed.contains(libraryPath + suffix))
                QFile::remove(libraryPath + suffix);
        }
    }
    if (!kept.isEmpty())
        host.message(QObject::tr("以下文件未被替换：\n%1").arg(DescribePaths(kept)), Caption(),
                     IStoreHost::Warning);
    QList<ZipEntryReport> skipped = extraction.skipped;
    for (const QString& path : refused)
        skipped << ZipEntryReport{QDir(destination).relativeFilePath(path), ZipEntryFault::UnsafeName};
    if (!skipped.isEmpty()) {
        host.message(QObject::tr("以下条目未能从 ZIP 存档中提取：\n%1").arg(DescribeSkippedEntries(skipped)),
                     Caption(), IStoreHost::Warning);
    }
    if (!refusedRows.isEmpty()) {
        host.message(
            QObject::tr("以下文件记录指向目标文件夹之外，未导入：\n%1").arg(DescribePaths(refusedRows)),
            Caption(), IStoreHost::Warning);
    }
    if (!pausedFolders.isEmpty()) {
        host.message(
            QObject::tr("文件库 %1 带来的以下监听文件夹已暂停，在“管理文件夹监听”中逐个编辑并确定后才会"
                        "被监听：\n%2")
                .arg(QFileInfo(libraryPath).fileName(), DescribePaths(pausedFolders)),
            Caption(), IStoreHost::Warning);
    }
    if (!placed.contains(libraryPath) && !QFileInfo(libraryPath).isFile())
        return true;
    if (libraryToOpen)
        *libraryToOpen = libraryPath;
    return true;
}

} // namespace

bool ImportLibraryFromZip(const QString& destinationFolder, const QString& archivePath,
                          const QByteArray& password, QString* libraryToOpen, IStoreHost& host,
                          const WriteRefusal& refusal)
{
    // The unpacking runs as a job, its questions asked and the windows' refusal read on the
    // window's thread.
    bool imported = false;
    const bool onJob = StoreJob::run(host, [&](IStoreHost& jobHost) {
        WriteRefusal asked;
        if (refusal) {
            asked = [&](const QString& path) {
                QString why;
                StoreJob::onWindow(jobHost, [&] { why = refusal(path); });
                return why;
            };
        }
        imported = importLibrary(destinationFolder, archivePath, password, libraryToOpen, jobHost, asked);
    });
    return onJob ? imported
                 : importLibrary(destinationFolder, archivePath, password, libraryToOpen, host, refusal);
}
