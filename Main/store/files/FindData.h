#pragma once

#include "store/files/FileTime.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

// A file's find record in the exact layout of the Windows WIN32_FIND_DATAW (592 bytes), which the
// workspace stamp files keep byte for byte.
struct WIN32_FIND_DATAW
{
    quint32 dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    quint32 nFileSizeHigh = 0;
    quint32 nFileSizeLow = 0;
    quint32 dwReserved0 = 0;
    quint32 dwReserved1 = 0;
    char16_t cFileName[260] = {};
    char16_t cAlternateFileName[14] = {};
};

static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(offsetof(WIN32_FIND_DATAW, ftCreationTime) == 4);
static_assert(offsetof(WIN32_FIND_DATAW, ftLastAccessTime) == 12);
static_assert(offsetof(WIN32_FIND_DATAW, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564);

inline constexpr int kFindDataSize = 592;

// The find record of a file, as the Windows find functions report it: attribute word, UTC file
// times (creation from the file system's birth time where it keeps one, else the modification
// time), size halves and the file name. False, with the record emptied, when the file is not found.
bool ReadFindData(const QString& path, WIN32_FIND_DATAW& data);
// The same, and whether path itself is a symbolic link, which is followed: one look at a file
// that is no link answers both.
bool ReadFindDataNotingLink(const QString& path, WIN32_FIND_DATAW& data, bool& isLink);
// The same for a path that is no symbolic link; false for a link, which is not followed.
bool ReadFindDataOfNoLink(const QString& path, WIN32_FIND_DATAW& data);
// The same for the entry name of an open folder (a descriptor): a walk over many files of one
// folder then never looks up the folder's own path again. Without followLinks a link is false.
bool ReadFindDataAt(int folder, const QString& name, WIN32_FIND_DATAW& data, bool followLinks);

// Which file a look found (after a followed link): device and inode as stat gives them.
struct FileIdentity
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
// ReadFindDataNotingLink for a path relative to an open folder (or a whole path), which also tells
// the file's identity, so that asking whether it is a database this process holds costs no second look.
// Without readOnlyAttribute the read-only bit is never set and its access call is spared, for a caller
// that stores none of the file's attributes.
bool ReadFindDataNotingLinkAt(int folder, const QString& path, WIN32_FIND_DATAW& data, bool& isLink,
                              FileIdentity* identity, bool readOnlyAttribute = true);
// The record of a regular file this process created and still has open as fd, whose entry is name in
// folder (a descriptor or AT_FDCWD): what ReadFindDataAt would give for that name, read from the
// descriptor.
bool ReadFindDataOfCreatedFile(int fd, int folder, const QString& name, WIN32_FIND_DATAW& data);

// The file name stored in the record (at most 259 UTF-16 units; a longer one is cut, as the record
// cannot hold it) and read back.
void SetFindDataFileName(WIN32_FIND_DATAW& data, const QString& name);
QString FindDataFileName(const WIN32_FIND_DATAW& data);

// The 592 bytes of the record, little-endian as on Windows, and back; false for another size.
QByteArray FindDataToBytes(const WIN32_FIND_DATAW& data);
bool FindDataFromBytes(const QByteArray& bytes, WIN32_FIND_DATAW& data);

inline quint64 FindDataSize(const WIN32_FIND_DATAW& data)
{
    return (quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
