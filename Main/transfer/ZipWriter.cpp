#include "transfer/ZipWriter.h"

#include "transfer/ZipEntryPreparer.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/dbfiles/LibraryBackup.h"
#include "store/dbfiles/ProtectedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

// The entries are written here with zlib directly: each thread keeps one deflate state for all
// the entries it compresses, where a new one per entry (allocated, faulted in and cleared) cost
// more than compressing small files. Files up to a block are read and compressed whole by worker
// threads, ahead of the one thread that writes the archive in order; larger ones are streamed by
// the writing thread. zlib gives the same bytes for the same input and parameters, so the archive
// does not depend on the number of threads.

using namespace ZipWriting;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZipWriter", text);
}

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kDataDescriptor = 0x08074b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64EndOfDirectory = 0x06064b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint16 kFlagEncrypted = 1 << 0;
constexpr quint16 kFlagDescriptor = 1 << 3;
constexpr quint16 kFlagUtf8 = 1 << 11;
constexpr quint16 kMethodDeflate = 8;
constexpr quint16 kMadeByUnix = (3 << 8) | 63;
// Sizes from here on get their zip64 fields; the margin covers deflate's growth on data that does
// not compress.
constexpr quint64 kZip64Size = 0xFFFFFFFFull - (64ull << 20);
// More threads than this gained nothing on small files: opening and reading them, not the
// compression, limits the pace, and each thread's start and memory cost as much as it saved.
constexpr int kMaxThreads = 4;

void Put16(std::vector<char>& out, quint16 value)
{
    out.push_back(char(value & 0xff));
    out.push_back(char(value >> 8));
}

void Put32(std::vector<char>& out, quint32 value)
{
    Put16(out, quint16(value & 0xffff));
    Put16(out, quint16(value >> 16));
}

void Put64(std::vector<char>& out, quint64 value)
{
    Put32(out, quint32(value & 0xffffffffu));
    Put32(out, quint32(value >> 32));
}

void PutBytes(std::vector<char>& out, const QByteArray& bytes)
{
    out.insert(out.end(), bytes.cbegin(), bytes.cend());
}

// The archive file, written through one large buffer; a header whose sizes are known only after
// the data is patched in place.
class Output
{
public:
    explicit Output(int fd) : m_fd(fd) { m_buffer.reserve(2 * kBlock); }
    quint64 position() const { return m_flushed + m_buffer.size(); }
    bool write(const char* data, size_t size)
    {
        m_buffer.insert(m_buffer.end(), data, data + size);
        return m_buffer.size() < size_t(kBlock) || flush();
    }
    bool write(const std::vector<char>& data) { return write(data.data(), data.size()); }
    bool patch(quint64 offset, const std::vector<char>& data)
    {
        if (offset >= m_flushed) {
            std::memcpy(m_buffer.data() + (offset - m_flushed), data.data(), data.size());
            return true;
        }
        return flush() &&
               Fail(::pwrite(m_fd, data.data(), data.size(), off_t(offset)) == ssize_t(data.size()));
    }
    bool flush()
    {
        const char* at = m_buffer.data();
        size_t left = m_buffer.size();
        while (left > 0) {
            const ssize_t put = ::write(m_fd, at, left);
            if (put < 0 && errno == EINTR)
                continue;
            if (!Fail(put > 0))
                return false;
            at += put;
            left -= size_t(put);
        }
        m_flushed += m_buffer.size();
        m_buffer.clear();
        return true;
    }
    int error() const { return m_errno; }

private:
    bool Fail(bool ok)
    {
        if (!ok && m_errno == 0)
            m_errno = errno ? errno : EIO;
        return ok;
    }

    int m_fd;
    quint64 m_flushed = 0;
    std::vector<char> m_buffer;
    int m_errno = 0;
};

struct CentralEntry
{
    QByteArray name;
    quint16 flags = 0;
    quint16 time = 0;
    quint16 date = 0;
    quint32 crc = 0;
    quint64 compressed = 0;
    quint64 size = 0;
    quint64 offset = 0;
    quint32 attributes = 0;
};

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (quint8(c) >= 0x80)
            return false;
    }
    return true;
}

// Writes the entries of one archive in order.
class ArchiveWriter
{
public:
    ArchiveWriter(int fd, const QByteArray& password) : m_out(fd), m_password(password) {}

    // False with error set; a source that went wrong says so in the text.
    bool add(const QByteArray& name, const QString& source, PreparedEntry& prepared,
             const std::function<bool()>& goOn);
    bool finish();
    QString error() const { return m_error; }

private:
    bool fail(const QString& text)
    {
        m_error = text;
        return false;
    }
    bool writeFailed()
    {
        return fail(m_out.error() == ENOSPC || m_out.error() == EDQUOT ? tr("磁盘空间不足") : tr("写入失败"));
    }
    bool put(size_t size, PkwareCipher* cipher, CentralEntry& entry)
    {
        if (cipher)
            cipher->encrypt(m_scratch.deflated.get(), size);
        entry.compressed += size;
        return m_out.write(m_scratch.deflated.get(), size);
    }
    bool stream(const QString& source, const PreparedEntry& prepared, CentralEntry& entry,
                const std::function<bool()>& goOn);

    Output m_out;
    QByteArray m_password;
    // For the entries streamed here.
    Scratch m_scratch;
    std::vector<char> m_header;
    QList<CentralEntry> m_central;
    QString m_error;
};

bool ArchiveWriter::add(const QByteArray& name, const QString& source, PreparedEntry& prepared,
                        const std::function<bool()>& goOn)
{
    if (!prepared.error.isEmpty())
        return fail(prepared.error);
    if (goOn && !goOn())
        return fail(tr("已取消"));
    const struct stat& st = prepared.st;
    CentralEntry entry;
    entry.name = name;
    entry.offset = m_out.position();
    entry.attributes = quint32(st.st_mode & 0xffff) << 16;
    entry.time = prepared.time;
    entry.date = prepared.date;
    const bool encrypted = !m_password.isEmpty();
    // Encrypted data comes before its checksum is known: the check byte is the time's, and the
    // sizes follow the data.
    entry.flags = (IsAscii(name) ? 0 : kFlagUtf8) | (encrypted ? kFlagEncrypted | kFlagDescriptor : 0);
    const bool zip64 = quint64(st.st_size) >= kZip64Size;

    m_header.clear();
    Put32(m_header, kLocalHeader);
    Put16(m_header, zip64 ? 45 : 20);
    Put16(m_header, entry.flags);
    Put16(m_header, kMethodDeflate);
    Put16(m_header, entry.time);
    Put16(m_header, entry.date);
    Put32(m_header, 0);
    Put32(m_header, zip64 ? 0xffffffffu : 0);
    Put32(m_header, zip64 ? 0xffffffffu : 0);
    Put16(m_header, quint16(name.size()));
    Put16(m_header, zip64 ? 20 : 0);
    PutBytes(m_header, name);
    if (zip64) {
        Put16(m_header, 1);
        Put16(m_header, 16);
        Put64(m_header, 0);
        Put64(m_header, 0);
    }
    if (!m_out.write(m_header))
        return writeFailed();

    if (prepared.whole) {
        entry.crc = prepared.crc;
        entry.size = prepared.size;
        entry.compressed = prepared.data.size();
        if (!m_out.write(prepared.data))
            return writeFailed();
    } else if (!stream(source, prepared, entry, goOn)) {
        return false;
    }
    if (!zip64 && (entry.size >= 0xffffffffu || entry.compressed >= 0xffffffffu))
        return fail(tr("文件在写入存档时变大：%1").arg(source));

    std::vector<char> sizes;
    Put32(sizes, entry.crc);
    if (zip64) {
        Put32(sizes, 0xffffffffu);
        Put32(sizes, 0xffffffffu);
    } else {
        Put32(sizes, quint32(entry.compressed));
        Put32(sizes, quint32(entry.size));
    }
    if (encrypted) {
        std::vector<char> descriptor;
        Put32(descriptor, kDataDescriptor);
        Put32(descriptor, entry.crc);
        if (zip64) {
            Put64(descriptor, entry.compressed);
            Put64(descriptor, entry.size);
        } else {
            Put32(descriptor, quint32(entry.compressed));
            Put32(descriptor, quint32(entry.size));
        }
        if (!m_out.write(descriptor))
            return writeFailed();
    } else {
        if (!m_out.patch(entry.offset + 14, sizes))
            return writeFailed();
        if (zip64) {
            std::vector<char> extra;
            Put64(extra, entry.size);
            Put64(extra, entry.compressed);
            if (!m_out.patch(entry.offset + 30 + quint64(name.size()) + 4, extra))
                return writeFailed();
        }
    }
    m_central << entry;
    return true;
}

bool ArchiveWriter::stream(const QString& source, const PreparedEntry& prepared, CentralEntry& entry,
                           const std::function<bool()>& goOn)
{
    m_scratch.allocate();
    if (!m_scratch.deflater->ready())
        return fail(tr("压缩失败"));
    z_stream& stream = m_scratch.deflater->stream();
    char* const in = m_scratch.in.get();
    char* const deflated = m_scratch.deflated.get();
    std::unique_ptr<PkwareCipher> cipher;
    if (!m_password.isEmpty()) {
        cipher = std::make_unique<PkwareCipher>(m_password);
        FillEncryptionHeader(deflated, entry.time);
        if (!put(kEncryptionHeader, cipher.get(), entry))
            return writeFailed();
    }

    deflateReset(&stream);
    quint32 crc = crc32(0, nullptr, 0);
    for (bool end = false; !end;) {
        if (goOn && !goOn())
            return fail(tr("已取消"));
        ssize_t got = 0;
        do
            got = ::read(prepared.fd, in, size_t(kBlock));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return fail(tr("无法读取 %1").arg(source));
        // The size fstat gave ends the entry: no read only to see the end, and a file that grows
        // meanwhile cannot outgrow the header chosen for it.
        const quint64 expected = quint64(prepared.st.st_size);
        if (quint64(got) > expected - entry.size)
            got = ssize_t(expected - entry.size);
        end = got == 0 || entry.size + quint64(got) == expected;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(in), uInt(got));
        entry.size += quint64(got);
        stream.next_in = reinterpret_cast<Bytef*>(in);
        stream.avail_in = uInt(got);
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(deflated);
            stream.avail_out = uInt(m_scratch.deflatedSize);
            status = deflate(&stream, end ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR)
                return fail(tr("压缩失败"));
            if (!put(m_scratch.deflatedSize - stream.avail_out, cipher.get(), entry))
                return writeFailed();
        } while (stream.avail_out == 0 || (end && status != Z_STREAM_END));
    }
    entry.crc = crc;
    return true;
}

bool ArchiveWriter::finish()
{
    const quint64 start = m_out.position();
    for (const CentralEntry& entry : m_central) {
        const bool bigSize = entry.size >= 0xffffffffu || entry.compressed >= 0xffffffffu;
        const bool bigOffset = entry.offset >= 0xffffffffu;
        std::vector<char> extra;
        if (bigSize) {
            Put64(extra, entry.size);
            Put64(extra, entry.compressed);
        }
        if (bigOffset)
            Put64(extra, entry.offset);
        m_header.clear();
        Put32(m_header, kCentralHeader);
        Put16(m_header, kMadeByUnix);
        Put16(m_header, bigSize || bigOffset ? 45 : 20);
        Put16(m_header, entry.flags);
        Put16(m_header, kMethodDeflate);
        Put16(m_header, entry.time);
        Put16(m_header, entry.date);
        Put32(m_header, entry.crc);
        Put32(m_header, bigSize ? 0xffffffffu : quint32(entry.compressed));
        Put32(m_header, bigSize ? 0xffffffffu : quint32(entry.size));
        Put16(m_header, quint16(entry.name.size()));
        Put16(m_header, quint16(extra.empty() ? 0 : extra.size() + 4));
        Put16(m_header, 0); // comment
        Put16(m_header, 0); // disk
        Put16(m_header, 0); // internal attributes
        Put32(m_header, entry.attributes);
        Put32(m_header, bigOffset ? 0xffffffffu : quint32(entry.offset));
        PutBytes(m_header, entry.name);
        if (!extra.empty()) {
            Put16(m_header, 1);
            Put16(m_header, quint16(extra.size()));
            m_header.insert(m_header.end(), extra.begin(), extra.end());
        }
        if (!m_out.write(m_header))
            return writeFailed();
    }
    const quint64 end = m_out.position();
    const quint64 count = quint64(m_central.size());
    const quint64 size = end - start;
    const bool zip64 = count >= 0xffff || start >= 0xffffffffu || size >= 0xffffffffu;
    m_header.clear();
    if (zip64) {
        Put32(m_header, kZip64EndOfDirectory);
        Put64(m_header, 44);
        Put16(m_header, kMadeByUnix);
        Put16(m_header, 45);
        Put32(m_header, 0);
        Put32(m_header, 0);
        Put64(m_header, count);
        Put64(m_header, count);
        Put64(m_header, size);
        Put64(m_header, start);
        Put32(m_header, kZip64Locator);
        Put32(m_header, 0);
        Put64(m_header, end);
        Put32(m_header, 1);
    }
    Put32(m_header, kEndOfDirectory);
    Put16(m_header, 0);
    Put16(m_header, 0);
    Put16(m_header, zip64 ? 0xffff : quint16(count));
    Put16(m_header, zip64 ? 0xffff : quint16(count));
    Put32(m_header, zip64 ? 0xffffffffu : quint32(size));
    Put32(m_header, zip64 ? 0xffffffffu : quint32(start));
    Put16(m_header, 0);
    if (!m_out.write(m_header) || !m_out.flush())
        return writeFailed();
    return true;
}

} // namespace

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter()
{
    Discard();
}

bool ZipWriter::Create(const QString& path, const QByteArray& password)
{
    Discard();
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir() || !info.dir().exists()) {
        m_error = tr("无法创建 %1").arg(path);
        return false;
    }
    m_path = info.absoluteFilePath();
    m_password = password;
    m_open = true;
    return true;
}

QString ZipWriter::snapshotOf(const QString& database)
{
    if (!m_snapshots)
        m_snapshots = std::make_unique<QTemporaryDir>();
    const QString snapshot = m_snapshots->filePath(QString::number(++m_snapshotCount));
    return m_snapshots->isValid() && CopyLibraryFile(database, snapshot, CopyDurability::Scratch) ? snapshot
                                                                                                  : QString();
}

bool ZipWriter::AddFile(const QString& entryName, const QString& sourcePath)
{
    return AddFileChecked(entryName, sourcePath) == AddResult::Added;
}

ZipWriter::AddResult ZipWriter::AddFileChecked(const QString& entryName, const QString& sourcePath)
{
    if (!m_open)
        return AddResult::Refused;
    const QByteArray encodedPath = QFile::encodeName(sourcePath);
    struct stat st = {};
    if (encodedPath.isEmpty() || ::stat(encodedPath.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return AddResult::Unreadable;
    // Closing any descriptor of an open database drops this process's locks on it: such a file
    // is not opened here, not even to try, and goes in as a snapshot taken through SQLite.
    QString readFrom = sourcePath;
    if (IsHeldDatabaseFile(sourcePath, st.st_dev, st.st_ino)) {
        readFrom = snapshotOf(sourcePath);
        if (readFrom.isEmpty())
            return AddResult::Refused;
    } else if (::access(encodedPath.constData(), R_OK) != 0) {
        return AddResult::Unreadable;
    }
    QString name = entryName;
    name.replace('\\', '/');
    const QByteArray encoded = name.toUtf8();
    if (encoded.isEmpty() || encoded.size() > 0xffff)
        return AddResult::Refused;
    m_entries << Entry{encoded, readFrom};
    return AddResult::Added;
}

bool ZipWriter::Close(const std::function<bool(double)>& progress)
{
    if (!m_open)
        return false;
    const QList<Entry> entries = m_entries;
    const QByteArray password = m_password;
    const QString path = m_path;
    // The snapshots are read below and go with this.
    const std::unique_ptr<QTemporaryDir> snapshots = std::move(m_snapshots);
    Discard();

    // The archive is written beside its place and renamed over it when whole. The new file gets
    // the mode a plain create would give it (the umask applies), an archive it replaces keeps its.
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_error = tr("无法创建 %1").arg(path);
        return false;
    }
    struct stat existing = {};
    if (::stat(target.constData(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);

    QStringList sources;
    sources.reserve(entries.size());
    for (const Entry& entry : entries)
        sources << entry.source;
    const int wanted = m_threads > 0 ? m_threads : std::min(QThread::idealThreadCount(), kMaxThreads);
    const int threads = int(std::min<qsizetype>(wanted, entries.size()));

    bool ok = true;
    {
        ArchiveWriter writer(fd, password);
        EntryPreparer preparer(sources, password, threads > 1 ? threads : 0);
        const auto goOn = [&progress] { return !progress || progress(-1); };
        double reported = 0;
        for (int i = 0; ok && i < entries.size(); ++i) {
            PreparedEntry prepared = preparer.take(i);
            ok = writer.add(entries.at(i).name, entries.at(i).source, prepared, goOn);
            const double done = double(i + 1) / double(entries.size());
            if (ok && progress && done - reported >= 0.01) {
                reported = done;
                progress(done);
            }
        }
        ok = ok && writer.finish();
        if (!ok)
            m_error = writer.error();
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        m_error = tr("写入失败");
    }
    // The last look before the archive takes the name: an open database or one of the program's
    // own is never replaced, whoever asked for it.
    if (ok && !ProtectedFileRefusal(path).isEmpty()) {
        ok = false;
        m_error = ProtectedFileRefusal(path);
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        m_error = tr("无法创建 %1").arg(path);
    }
    if (!ok)
        ::unlink(temporary.constData());
    else if (progress && entries.isEmpty())
        progress(1.0);
    return ok;
}

void ZipWriter::Discard()
{
    m_open = false;
    m_entries.clear();
    m_path.clear();
    m_password.clear();
    m_snapshots.reset();
    m_snapshotCount = 0;
}
