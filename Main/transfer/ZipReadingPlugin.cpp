// The plugin libpellam_zipreading.so: libzip's side of the reading of zip archives.

#include "transfer/ZipReading.h"

#include <QFile>
#include <QObject>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Writes one entry; a failed or partial file is removed again.
ZipEntryWrite WriteEntry(zip_t* archive, int index, quint64 declaredSize, const QString& target)
{
    ZipEntryWrite result;
    ZipFile file(zip_fopen_index(archive, zip_uint64_t(index), 0));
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
        if (written > declaredSize) {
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
    if (result.fault == ZipEntryFault::Damaged && IsEncrypted(archive, index))
        result.fault = ZipEntryFault::BadChecksum;
    if (::close(fd) != 0 && result.fault == ZipEntryFault::None) {
        result.fault = ZipEntryFault::WriteFailed;
        result.fatal = true;
    }
    if (result.fault != ZipEntryFault::None)
        ::unlink(targetName.constData());
    return result;
}

class LibzipArchive : public IZipArchive
{
public:
    explicit LibzipArchive(ZipArchive archive) : m_archive(std::move(archive)) {}

    QList<ZipStoredEntry> entries() override
    {
        QList<ZipStoredEntry> entries;
        zip_t* archive = m_archive.get();
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = zip_uint64_t(i);
            ZipStoredEntry entry;
            const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
            entry.rawName = QByteArray(rawName ? rawName : "");
            // libzip hands a flagged name back unchanged in strict mode and converts an unflagged
            // one from CP437; the two agree only for flagged or plain ASCII names.
            const char* strictName = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
            entry.flaggedUtf8 = strictName && entry.rawName == QByteArray(strictName);
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
                entry.size = st.size;
            entry.special = IsSpecialEntry(archive, index);
            entries << entry;
        }
        return entries;
    }

    void setPassword(const QByteArray& password) override
    {
        zip_set_default_password(m_archive.get(), password.isEmpty() ? nullptr : password.constData());
    }

    ZipEntryWrite write(int index, quint64 declaredSize, const QString& target) override
    {
        return WriteEntry(m_archive.get(), index, declaredSize, target);
    }

private:
    ZipArchive m_archive;
};

} // namespace

class ZipReadingPlugin : public QObject, public IZipReading
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PELLAM_ZIP_READING_IID)
    Q_INTERFACES(IZipReading)

public:
    std::unique_ptr<IZipArchive> open(const QString& archivePath) override
    {
        int error = 0;
        ZipArchive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
        if (!archive)
            return nullptr;
        return std::make_unique<LibzipArchive>(std::move(archive));
    }
};

#include "ZipReadingPlugin.moc"
