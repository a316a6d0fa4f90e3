#include "store/files/FindData.h"

#include "store/files/FileAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

FILETIME fromStatx(const statx_timestamp& time)
{
    return UnixTimeToFileTime(time.tv_sec, time.tv_nsec);
}

class Writer
{
public:
    explicit Writer(QByteArray& out) : m_out(out) {}
    void u32(quint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_out.append(bytes, 4);
    }
    void time(const FILETIME& t)
    {
        u32(t.dwLowDateTime);
        u32(t.dwHighDateTime);
    }
    void text(const char16_t* units, int count)
    {
        for (int i = 0; i < count; ++i) {
            char bytes[2];
            qToLittleEndian(quint16(units[i]), bytes);
            m_out.append(bytes, 2);
        }
    }

private:
    QByteArray& m_out;
};

class Reader
{
public:
    explicit Reader(const QByteArray& in) : m_data(in.constData()) {}
    quint32 u32()
    {
        const quint32 value = qFromLittleEndian<quint32>(m_data + m_pos);
        m_pos += 4;
        return value;
    }
    FILETIME time()
    {
        FILETIME t;
        t.dwLowDateTime = u32();
        t.dwHighDateTime = u32();
        return t;
    }
    void text(char16_t* units, int count)
    {
        for (int i = 0; i < count; ++i) {
            units[i] = char16_t(qFromLittleEndian<quint16>(m_data + m_pos));
            m_pos += 2;
        }
    }

private:
    const char* m_data;
    int m_pos = 0;
};

} // namespace

namespace {

// Whether the read-only bit is worked out; a caller that stores no attributes of the file is
// spared the access call.
enum class ReadOnlyBit
{
    Checked,
    Skipped
};

// The record from what statx gave; writable answers the access question when it is asked.
template <typename Writable>
void fillFindData(const struct statx& st, const QString& path, WIN32_FIND_DATAW& data, ReadOnlyBit readOnly,
                  Writable writable)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    quint32 attributes = 0;
    if (S_ISDIR(st.stx_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (readOnly == ReadOnlyBit::Checked && !writable())
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.startsWith(QLatin1Char('.')))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISREG(st.stx_mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    data.dwFileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    data.ftLastWriteTime = fromStatx(st.stx_mtime);
    data.ftLastAccessTime = fromStatx(st.stx_atime);
    data.ftCreationTime = (st.stx_mask & STATX_BTIME) ? fromStatx(st.stx_btime) : data.ftLastWriteTime;
    // Folders report no size, as on Windows.
    const quint64 size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
    data.nFileSizeHigh = quint32(size >> 32);
    data.nFileSizeLow = quint32(size & 0xffffffffu);
    SetFindDataFileName(data, name);
}

// One statx and, for the read-only bit, one access: the attributes QFileInfo would give without
// its further metadata calls. flags AT_SYMLINK_NOFOLLOW stops at a link (false). With isLink
// given, a path that is a link is looked at a second time, following it, and isLink tells so.
// path is relative to folder (AT_FDCWD: the working folder).
bool readFindData(int folder, const QString& path, WIN32_FIND_DATAW& data, int flags, bool* isLink = nullptr,
                  FileIdentity* identity = nullptr, ReadOnlyBit readOnly = ReadOnlyBit::Checked)
{
    data = WIN32_FIND_DATAW();
    if (isLink)
        *isLink = false;
    if (path.isEmpty())
        return false;
    struct statx st
    {};
    const QByteArray encoded = QFile::encodeName(path);
    if (statx(folder, encoded.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    if (S_ISLNK(st.stx_mode)) {
        if (!isLink)
            return false;
        *isLink = true;
        if (statx(folder, encoded.constData(), flags & ~AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                  &st) != 0)
            return false;
    }
    if (identity)
        *identity = {static_cast<unsigned long long>(makedev(st.stx_dev_major, st.stx_dev_minor)),
                     static_cast<unsigned long long>(st.stx_ino)};
    fillFindData(st, path, data, readOnly,
                 [&] { return ::faccessat(folder, encoded.constData(), W_OK, 0) == 0; });
    return true;
}

} // namespace

bool ReadFindData(const QString& path, WIN32_FIND_DATAW& data)
{
    return readFindData(AT_FDCWD, path, data, 0);
}

bool ReadFindDataNotingLink(const QString& path, WIN32_FIND_DATAW& data, bool& isLink)
{
    return readFindData(AT_FDCWD, path, data, AT_SYMLINK_NOFOLLOW, &isLink);
}

bool ReadFindDataOfNoLink(const QString& path, WIN32_FIND_DATAW& data)
{
    return readFindData(AT_FDCWD, path, data, AT_SYMLINK_NOFOLLOW);
}

bool ReadFindDataAt(int folder, const QString& name, WIN32_FIND_DATAW& data, bool followLinks)
{
    return readFindData(folder, name, data, followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
}

bool ReadFindDataNotingLinkAt(int folder, const QString& path, WIN32_FIND_DATAW& data, bool& isLink,
                              FileIdentity* identity, bool readOnlyAttribute)
{
    return readFindData(folder, path, data, AT_SYMLINK_NOFOLLOW, &isLink, identity,
                        readOnlyAttribute ? ReadOnlyBit::Checked : ReadOnlyBit::Skipped);
}

bool ReadFindDataOfCreatedFile(int fd, int folder, const QString& name, WIN32_FIND_DATAW& data)
{
    data = WIN32_FIND_DATAW();
    struct statx st
    {};
    if (name.isEmpty() || statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    // The access call says yes to the real owner of a file with the owner's write bit on a file
    // system that has just taken the file; only the other cases are asked.
    static const uid_t realUser = ::getuid(); // the programs never change their user
    const bool ownedWithWriteBit = st.stx_uid == realUser && (st.stx_mode & S_IWUSR) != 0;
    fillFindData(st, name, data, ReadOnlyBit::Checked, [&] {
        return ownedWithWriteBit || ::faccessat(folder, QFile::encodeName(name).constData(), W_OK, 0) == 0;
    });
    return true;
}

void SetFindDataFileName(WIN32_FIND_DATAW& data, const QString& name)
{
    std::fill(std::begin(data.cFileName), std::end(data.cFileName), u'\0');
    const int count = std::min<int>(int(name.size()), 259);
    std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), count, data.cFileName);
}

QString FindDataFileName(const WIN32_FIND_DATAW& data)
{
    const auto* end = std::find(std::begin(data.cFileName), std::end(data.cFileName), u'\0');
    return QString::fromUtf16(data.cFileName, end - std::begin(data.cFileName));
}

QByteArray FindDataToBytes(const WIN32_FIND_DATAW& data)
{
    QByteArray out;
    out.reserve(kFindDataSize);
    Writer w(out);
    w.u32(data.dwFileAttributes);
    w.time(data.ftCreationTime);
    w.time(data.ftLastAccessTime);
    w.time(data.ftLastWriteTime);
    w.u32(data.nFileSizeHigh);
    w.u32(data.nFileSizeLow);
    w.u32(data.dwReserved0);
    w.u32(data.dwReserved1);
    w.text(data.cFileName, 260);
    w.text(data.cAlternateFileName, 14);
    return out;
}

bool FindDataFromBytes(const QByteArray& bytes, WIN32_FIND_DATAW& data)
{
    if (bytes.size() != kFindDataSize)
        return false;
    Reader r(bytes);
    data.dwFileAttributes = r.u32();
    data.ftCreationTime = r.time();
    data.ftLastAccessTime = r.time();
    data.ftLastWriteTime = r.time();
    data.nFileSizeHigh = r.u32();
    data.nFileSizeLow = r.u32();
    data.dwReserved0 = r.u32();
    data.dwReserved1 = r.u32();
    r.text(data.cFileName, 260);
    r.text(data.cAlternateFileName, 14);
    return true;
}
