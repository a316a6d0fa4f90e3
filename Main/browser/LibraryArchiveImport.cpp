/*
 * Unpacks a zip archive holding a library into a chosen folder with libzip, then rewrites the
 * unpacked library's relative file paths so they start with that folder. ImportLibraryFromZip
 * walks the entries in archive order. Each raw name is decoded as UTF-8 or CP936 and reduced by
 * SafeArchiveEntryPath to a relative path. MakeFoldersInside then creates the entry's folders, and
 * ExtractEntry writes its bytes to a temporary file that is renamed into place. A .twk entry is
 * the library: overwriting an existing one asks first, and only a library that was actually
 * written gets its paths prefixed and is handed back.
 */
#include "LibraryArchiveImport.h"

#include "store/host/StoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryFile>

#include <zip.h>

#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

// Deleters for the unique_ptr aliases below: an archive opened read-only is discarded, never
// written back, and an open entry is closed when its holder leaves scope.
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

// Falls back to reading the bytes as UTF-8 when the converter cannot be opened or the bytes are
// not valid CP936.
QString FromCp936(const QByteArray& raw)
{
    iconv_t cd = iconv_open("UTF-8", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromUtf8(raw);
    // CP936 uses one or two bytes per character and UTF-8 at most three, so four output bytes per
    // input byte always suffice.
    QByteArray out(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.constData());
    size_t inLeft = size_t(raw.size());
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1))
        return QString::fromUtf8(raw);
    // outLeft is the unused tail of the buffer; cutting it off leaves exactly the converted bytes.
    out.resize(out.size() - int(outLeft));
    return QString::fromUtf8(out);
}

// Only Unix-made entries carry a file mode: it sits in the upper 16 bits of the external
// attributes, e.g. 0xA1FF0000 shifts to 0xA1FF, and masking with S_IFMT leaves 0xA000, which is
// S_IFLNK.
bool IsSymbolicLinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// lstat looks at the path itself rather than what it points to, so a link is reported even when
// its target is missing.
bool IsLink(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Makes the folders of a relative path below root, refusing any step that is a symbolic link,
// so that nothing written afterwards can leave root.
bool MakeFoldersInside(const QString& root, const QStringList& components)
{
    // Each component is checked before the next one is appended, so a link anywhere along the path
    // stops the walk before anything is created through it.
    QString folder = root;
    for (const QString& part : components) {
        folder += '/' + part;
        if (IsLink(folder))
            return false;
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir())
            return false;
        if (!info.exists() && !QDir().mkdir(folder))
            return false;
    }
    return true;
}

// Writes the entry beside its target and renames it over the target, so that an existing
// symbolic link at the target is replaced, never followed.
bool ExtractEntry(zip_t* archive, zip_uint64_t index, const QString& target)
{
    // Every early return below lets QTemporaryFile delete the partly written file.
    ZipFile entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return false;
    const QFileInfo targetInfo(target);
    // A real folder at the target is refused; a link at the target, even one to a folder, is
    // simply replaced by the rename.
    if (targetInfo.isDir() && !IsLink(target))
        return false;
    // The temporary file lives in the target's own folder so the rename stays within one file
    // system.
    QTemporaryFile part(targetInfo.absolutePath() + "/.pellam-unzip-XXXXXX");
    if (!part.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (part.write(buffer, got) != got)
            return false;
    }
    if (!part.flush())
        return false;
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) !=
        0)
        return false;
    // After the rename the data lives under the target's name, so the destructor must not try to
    // remove it.
    part.setAutoRemove(false);
    return true;
}

// Puts the folder in front of every relative stored path; absolute ones already name their file.
bool PrefixRelativeLibraryPaths(const QString& libraryPath, const QString& folder)
{
    CLibraryDatabase database;
    if (!database.Open(libraryPath))
        return false;
    LibraryContext context;
    context.database = &database;
    context.libraryPath = libraryPath;
    return CTFiles(&context).PrefixAllPaths(folder, true);
}

} // namespace

QString DecodeArchiveEntryName(const QByteArray& raw, bool flaggedUtf8)
{
    // Any byte of 0x80 or above marks the name as non-ASCII.
    bool ascii = true;
    for (char c : raw) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (flaggedUtf8 || ascii)
        return QString::fromUtf8(raw);
    return FromCp936(raw);
}

QString SafeArchiveEntryPath(const QString& storedName)
{
    QString name = storedName;
    // Archives made on Windows separate folders with backslashes.
    name.replace('\\', '/');
    // Example: a stored "docs\.\a.pdf" becomes "docs/./a.pdf" and leaves this function as
    // "docs/a.pdf".
    if (name.isEmpty() || name.startsWith('/') || name.contains(QChar(0)))
        return {};
    // "C:" and the like name a drive, not a folder below the destination.
    if (name.size() >= 2 && name.at(1) == ':')
        return {};
    QStringList kept;
    // Empty parts are skipped, so "a//b/" keeps "a" and "b". A name made only of "." parts comes
    // out empty and is not extracted.
    for (const QString& part : name.split('/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept << part;
    }
    return kept.join('/');
}

bool ImportLibraryFromZip(const QString& destinationFolder, const QString& archivePath,
                          const QByteArray& password, QString* libraryToOpen)
{
    if (libraryToOpen)
        libraryToOpen->clear();
    // The destination is made absolute and cleaned once, so every target below is built from the
    // same prefix.
    QString destination = QDir::cleanPath(QFileInfo(destinationFolder).absoluteFilePath());
    int error = 0;
    ZipArchive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return true; // an unreadable archive is ignored
    if (!password.isEmpty())
        zip_set_default_password(archive.get(), password.constData());
    // A destination that is missing, is not a folder or is itself a link unpacks nothing and
    // reports success.
    if (!QFileInfo(destination).isDir() || IsLink(destination))
        return true;

    QString libraryPath;
    bool libraryReady = false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        // The stored bytes, unconverted, so CP936 names can be decoded here instead of by libzip.
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!rawName)
            continue;
        const QByteArray raw(rawName);
        // libzip hands a flagged name back unchanged in strict mode and converts an unflagged
        // one from CP437; the two agree only for flagged or plain ASCII names.
        const char* strictName = zip_get_name(archive.get(), index, ZIP_FL_ENC_STRICT);
        const bool flagged = strictName && raw == QByteArray(strictName);
        const QString relative = SafeArchiveEntryPath(DecodeArchiveEntryName(raw, flagged));
        if (relative.isEmpty() || IsSymbolicLinkEntry(archive.get(), index))
            continue;
        QStringList components = relative.split('/');
        // A folder entry only creates its folders. Its trailing slash was already dropped from
        // relative by the split that skips empty parts.
        if (raw.endsWith('/')) {
            MakeFoldersInside(destination, components);
            continue;
        }
        const QString fileName = components.takeLast();
        if (!MakeFoldersInside(destination, components))
            continue;
        const QString target = destination + '/' + relative;
        const bool isLibrary = fileName.endsWith(QLatin1String(".twk"), Qt::CaseInsensitive);
        if (isLibrary) {
            // The last library entry in the archive wins. Readiness restarts with each one, so a
            // later entry the user declines leaves nothing to open, even if an earlier library was
            // written.
            libraryPath = target;
            libraryReady = false;
            struct stat st = {};
            // Any lstat failure other than "no such file" also counts as present, so the user is
            // asked.
            const bool present = ::lstat(QFile::encodeName(target).constData(), &st) == 0 || errno != ENOENT;
            if (present && StoreHost().ask(QObject::tr("您正在尝试覆盖现有的库文件，您确定吗？"),
                                           QObject::tr("沛澜智慧文档管理"), IStoreHost::OkCancel,
                                           IStoreHost::Warning) != IStoreHost::Ok)
                continue; // the existing library stays as it is
        }
        if (ExtractEntry(archive.get(), index, target) && isLibrary)
            libraryReady = true;
    }
    // Closes the archive before the unpacked library database is opened.
    archive.reset();

    if (libraryPath.isEmpty() || !libraryReady)
        return true;
    // The trailing slash is part of the prefix, so a stored "docs/a.pdf" becomes
    // "<destination>/docs/a.pdf".
    if (!PrefixRelativeLibraryPaths(libraryPath, destination + '/')) {
        StoreHost().message(QObject::tr("数据库创建失败"), QObject::tr("沛澜智慧文档管理"),
                            IStoreHost::Error);
        return false;
    }
    if (libraryToOpen)
        *libraryToOpen = libraryPath;
    return true;
}
