// The reading of zip archives with libzip: the part of ZipExtractor.h that needs it. The main program
// does not link it: it reaches these two functions through libpellam_zipreading.so, loaded on the
// first import (Main/ZipReadingOnFirstUse.cpp), so that libzip with libcrypto is not loaded at its
// start.

#include "transfer/ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStorageInfo>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

namespace {

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Longest name component and whole path that Linux file systems take, in bytes.
constexpr int kMaxComponentBytes = NAME_MAX;
constexpr int kMaxPathBytes = PATH_MAX - 1;

// A unix mode other than a plain file or folder (links, devices, pipes) is never written.
bool IsSpecialEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    const mode_t type = (attributes >> 16) & S_IFMT;
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

bool IsEncrypted(zip_t* archive, int index)
{
    zip_stat_t st;
    zip_stat_init(&st);
    return zip_stat_index(archive, zip_uint64_t(index), 0, &st) == 0 &&
           (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
}

bool IsTooLong(const QString& folder, const QString& relative)
{
    for (const QString& part : relative.split('/')) {
        if (QFile::encodeName(part).size() > kMaxComponentBytes)
            return true;
    }
    return QFile::encodeName(folder + '/' + relative).size() > kMaxPathBytes;
}

ZipEntryFault FaultOfError(int code)
{
    switch (code) {
    case ZIP_ER_NOPASSWD:
        return ZipEntryFault::NeedsPassword;
    case ZIP_ER_WRONGPASSWD:
        return ZipEntryFault::WrongPassword;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return ZipEntryFault::Unsupported;
    case ZIP_ER_CRC:
        return ZipEntryFault::BadChecksum;
    default:
        return ZipEntryFault::Damaged;
    }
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

struct EntryWrite
{
    ZipEntryFault fault = ZipEntryFault::None;
    bool fatal = false;
};

// Writes one entry; a failed or partial file is removed again.
EntryWrite WriteEntry(zip_t* archive, const ZipEntryInfo& entry, const QString& target)
{
    EntryWrite result;
    ZipFile file(zip_fopen_index(archive, zip_uint64_t(entry.index), 0));
    if (!file) {
        result.fault = FaultOfError(zip_error_code_zip(zip_get_error(archive)));
        return result;
    }
    const QByteArray targetName = QFile::encodeName(target);
    // O_NOFOLLOW: nothing in the private folder is a link, and nothing may become one.
    const int fd =
        ::open(targetName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.fault = errno == ENOSPC ? ZipEntryFault::NoSpace : ZipEntryFault::WriteFailed;
        result.fatal = errno == ENOSPC;
        return result;
    }
    quint64 written = 0;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            result.fault = FaultOfError(zip_error_code_zip(zip_file_get_error(file.get())));
            break;
        }
        if (got == 0)
            break;
        written += quint64(got);
        // More data than the entry declared: the free-space check no longer holds.
        if (written > entry.size) {
            result.fault = ZipEntryFault::Damaged;
            break;
        }
        const char* at = buffer;
        zip_int64_t left = got;
        while (left > 0) {
            const ssize_t put = ::write(fd, at, size_t(left));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                result.fault =
                    errno == ENOSPC || errno == EDQUOT ? ZipEntryFault::NoSpace : ZipEntryFault::WriteFailed;
                result.fatal = true;
                break;
            }
            at += put;
            left -= put;
        }
        if (result.fault != ZipEntryFault::None)
            break;
    }
    // A wrong password passes the one-byte check of the traditional encryption now and then; what
    // it decrypts is then garbage (bad data, the wrong length), not a damaged archive.
    if (result.fault == ZipEntryFault::Damaged && IsEncrypted(archive, entry.index))
        result.fault = ZipEntryFault::BadChecksum;
    if (::close(fd) != 0 && result.fault == ZipEntryFault::None) {
        result.fault = ZipEntryFault::WriteFailed;
        result.fatal = true;
    }
    if (result.fault != ZipEntryFault::None)
        ::unlink(targetName.constData());
    return result;
}

ZipArchive OpenArchive(const QString& archivePath)
{
    int error = 0;
    return ZipArchive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
}

QList<ZipEntryInfo> ListEntries(zip_t* archive)
{
    QList<ZipEntryInfo> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        ZipEntryInfo entry;
        entry.index = int(i);
        const auto index = zip_uint64_t(i);
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        const QByteArray raw(rawName ? rawName : "");
        // libzip hands a flagged name back unchanged in strict mode and converts an unflagged one
        // from CP437; the two agree only for flagged or plain ASCII names.
        const char* strictName = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
        const bool flagged = strictName && raw == QByteArray(strictName);
        entry.name = DecodeArchiveEntryName(raw, flagged);
        entry.folder = raw.endsWith('/') || raw.endsWith('\\');
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            entry.size = st.size;
        entry.relativePath = SafeArchiveEntryPath(entry.name);
        // "./" names the folder itself and is harmless; any other empty result is refused.
        if (entry.relativePath.isEmpty() && SafeArchiveEntryPath(entry.name + "/x") != QLatin1String("x"))
            entry.fault = ZipEntryFault::UnsafeName;
        else if (IsSpecialEntry(archive, index))
            entry.fault = ZipEntryFault::SpecialFile;
        entries << entry;
    }
    return entries;
}

} // namespace

bool ReadZipEntries(const QString& archivePath, QList<ZipEntryInfo>& entries)
{
    entries.clear();
    ZipArchive archive = OpenArchive(archivePath);
    if (!archive)
        return false;
    entries = ListEntries(archive.get());
    return true;
}

ZipExtraction ExtractZip(const QString& archivePath, const QByteArray& password, const QString& folder,
                         const ZipExtractOptions& options)
{
    ZipExtraction result;
    ZipArchive archive = OpenArchive(archivePath);
    if (!archive)
        return result;
    result.opened = true;
    if (!password.isEmpty())
        zip_set_default_password(archive.get(), password.constData());
    const QString root = QDir::cleanPath(folder);

    QList<ZipEntryInfo> entries = ListEntries(archive.get());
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
        const EntryWrite write = WriteEntry(archive.get(), entry, target);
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
