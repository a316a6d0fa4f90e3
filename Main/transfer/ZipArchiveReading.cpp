// The reading of zip archives that come from outside (ZipExtractor.h), over the libzip side of
// ZipReading.h, a plugin loaded on the first use.

#include "Platform/plugins/PluginLoader.h"
#include "transfer/ZipReading.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStorageInfo>

#include <sys/stat.h>

#include <cerrno>
#include <climits>

namespace {

// Longest name component and whole path that Linux file systems take, in bytes.
constexpr int kMaxComponentBytes = NAME_MAX;
constexpr int kMaxPathBytes = PATH_MAX - 1;

bool IsTooLong(const QString& folder, const QString& relative)
{
    for (const QString& part : relative.split('/')) {
        if (QFile::encodeName(part).size() > kMaxComponentBytes)
            return true;
    }
    return QFile::encodeName(folder + '/' + relative).size() > kMaxPathBytes;
}

// Makes the folders of relativeFolder below root; made holds the ones that are known folders
// already, so that the many entries of one folder cost no call.
bool MakeFolders(const QString& root, const QString& relativeFolder, QSet<QString>& made)
{
    if (relativeFolder.isEmpty() || made.contains(relativeFolder))
        return true;
    qsizetype end = 0;
    for (;;) {
        end = relativeFolder.indexOf('/', end + 1);
        const QString relative = end < 0 ? relativeFolder : relativeFolder.left(end);
        if (!made.contains(relative)) {
            const QByteArray path = QFile::encodeName(root + '/' + relative);
            // Only the program made anything below root, and never a link: a folder that exists
            // already is one of ours, which lstat confirms.
            if (::mkdir(path.constData(), 0755) != 0) {
                struct stat st = {};
                if (errno != EEXIST || ::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                    return false;
            }
            made.insert(relative);
        }
        if (end < 0)
            return true;
    }
}

// The archive at path; null when it cannot be read or libzip's plugin is missing.
std::unique_ptr<IZipArchive> OpenArchive(const QString& archivePath)
{
    auto* reading = LoadPlugin<IZipReading>("libpellam_zipreading.so");
    return reading ? reading->open(archivePath) : nullptr;
}

QList<ZipEntryInfo> ListEntries(IZipArchive& archive)
{
    QList<ZipEntryInfo> entries;
    const QList<ZipStoredEntry> stored = archive.entries();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const ZipStoredEntry& raw = stored.at(i);
        ZipEntryInfo entry;
        entry.index = int(i);
        entry.name = DecodeArchiveEntryName(raw.rawName, raw.flaggedUtf8);
        entry.folder = raw.rawName.endsWith('/') || raw.rawName.endsWith('\\');
        entry.size = raw.size;
        entry.relativePath = SafeArchiveEntryPath(entry.name);
        // "./" names the folder itself and is harmless; any other empty result is refused.
        if (entry.relativePath.isEmpty() && SafeArchiveEntryPath(entry.name + "/x") != QLatin1String("x"))
            entry.fault = ZipEntryFault::UnsafeName;
        else if (raw.special)
            entry.fault = ZipEntryFault::SpecialFile;
        entries << entry;
    }
    return entries;
}

} // namespace

bool ReadZipEntries(const QString& archivePath, QList<ZipEntryInfo>& entries)
{
    entries.clear();
    std::unique_ptr<IZipArchive> archive = OpenArchive(archivePath);
    if (!archive)
        return false;
    entries = ListEntries(*archive);
    return true;
}

ZipExtraction ExtractZip(const QString& archivePath, const QByteArray& password, const QString& folder,
                         const ZipExtractOptions& options)
{
    ZipExtraction result;
    std::unique_ptr<IZipArchive> archive = OpenArchive(archivePath);
    if (!archive)
        return result;
    result.opened = true;
    if (!password.isEmpty())
        archive->setPassword(password);
    const QString root = QDir::cleanPath(folder);

    QList<ZipEntryInfo> entries = ListEntries(*archive);
    quint64 needed = 0;
    for (ZipEntryInfo& entry : entries) {
        if (options.accept && !options.accept(entry)) {
            entry.index = -1;
            continue;
        }
        if (entry.fault == ZipEntryFault::None && !entry.relativePath.isEmpty() &&
            IsTooLong(root, entry.relativePath))
            entry.fault = ZipEntryFault::NameTooLong;
        if (entry.fault == ZipEntryFault::None && !entry.folder)
            needed += entry.size;
    }
    const qint64 free = options.freeSpace ? options.freeSpace(root) : QStorageInfo(root).bytesAvailable();
    if (free >= 0 && needed > quint64(free)) {
        // Not a byte is written: the archive would fill the disk.
        result.stopped = true;
        for (const ZipEntryInfo& entry : entries) {
            if (entry.index >= 0)
                result.skipped << ZipEntryReport{
                    entry.name, entry.fault == ZipEntryFault::None ? ZipEntryFault::NoSpace : entry.fault};
        }
        return result;
    }

    int done = 0;
    QSet<QString> written;
    QSet<QString> folders;
    const auto extract = [&](const ZipEntryInfo& entry) {
        if (result.stopped) {
            result.skipped << ZipEntryReport{entry.name, ZipEntryFault::Cancelled};
            return;
        }
        if (options.progress && !options.progress(done, entry.name)) {
            result.stopped = true;
            result.skipped << ZipEntryReport{entry.name, ZipEntryFault::Cancelled};
            return;
        }
        ++done;
        if (entry.fault != ZipEntryFault::None) {
            result.skipped << ZipEntryReport{entry.name, entry.fault};
            return;
        }
        if (entry.relativePath.isEmpty())
            return; // "./" and the like: the folder itself
        if (entry.folder) {
            if (!MakeFolders(root, entry.relativePath, folders))
                result.skipped << ZipEntryReport{entry.name, ZipEntryFault::WriteFailed};
            return;
        }
        const QString target = root + '/' + entry.relativePath;
        const int slash = entry.relativePath.lastIndexOf('/');
        if (!MakeFolders(root, slash < 0 ? QString() : entry.relativePath.left(slash), folders)) {
            result.skipped << ZipEntryReport{entry.name, ZipEntryFault::WriteFailed};
            return;
        }
        const ZipEntryWrite write = archive->write(entry.index, entry.size, target);
        if (write.fault != ZipEntryFault::None) {
            result.skipped << ZipEntryReport{entry.name, write.fault};
            if (write.fatal)
                result.stopped = true;
            return;
        }
        // An entry name that repeats names one file, listed once.
        if (!written.contains(target)) {
            written.insert(target);
            result.files << target;
        }
    };
    // Entries chosen to go first are written in a pass of their own.
    const auto goesFirst = [&](const ZipEntryInfo& entry) {
        return options.first && entry.index >= 0 && options.first(entry);
    };
    for (const ZipEntryInfo& entry : entries) {
        if (goesFirst(entry))
            extract(entry);
    }
    if (options.afterFirst && !result.stopped)
        options.afterFirst();
    for (const ZipEntryInfo& entry : entries) {
        if (entry.index >= 0 && !goesFirst(entry))
            extract(entry);
    }
    return result;
}
