/*
 * Tests the WIN32_FIND_DATAW helpers. The tests check the byte layout produced by FindDataToBytes
 * and read back by FindDataFromBytes. They check that ReadFindData and its variants fill the
 * record from the file system for files, folders, links and missing paths, and that
 * SetFindDataFileName cuts names that are too long.
 */
#include "store/files/FindData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the little-endian 32-bit word starting at the given byte offset.
quint32 u32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The layout is 592 bytes. Attributes sit at 0, then the creation, access and write times at 4, 12
// and 20, each low word first. The size follows as high then low at 28 and 32, and the UTF-16 name
// starts at 44 with 260 slots, ending at 564 = 44 + 520. The last 28 bytes are zeros.
TEST(FindData, KeepsTheWindowsLayoutByteForByte)
{
    WIN32_FIND_DATAW data;
    data.dwFileAttributes = 0x20;
    data.ftCreationTime = FileTimeFromHalves(0x01020304u, 0x05060708u);
    data.ftLastAccessTime = FileTimeFromHalves(0x11121314u, 0x15161718u);
    data.ftLastWriteTime = FileTimeFromHalves(0x21222324u, 0x25262728u);
    data.nFileSizeHigh = 0x31323334u;
    data.nFileSizeLow = 0x35363738u;
    SetFindDataFileName(data, QStringLiteral("报告.pdf"));

    const QByteArray bytes = FindDataToBytes(data);
    ASSERT_EQ(bytes.size(), 592);
    EXPECT_EQ(u32At(bytes, 0), 0x20u);
    EXPECT_EQ(u32At(bytes, 4), 0x05060708u); // low half first
    EXPECT_EQ(u32At(bytes, 8), 0x01020304u);
    EXPECT_EQ(u32At(bytes, 12), 0x15161718u);
    EXPECT_EQ(u32At(bytes, 16), 0x11121314u);
    EXPECT_EQ(u32At(bytes, 20), 0x25262728u);
    EXPECT_EQ(u32At(bytes, 24), 0x21222324u);
    EXPECT_EQ(u32At(bytes, 28), 0x31323334u);
    EXPECT_EQ(u32At(bytes, 32), 0x35363738u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 44), quint16(u'报'));
    // "报告.pdf" is 6 UTF-16 units, so its terminator sits at 44 + 12.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 44 + 2 * 6), 0);
    EXPECT_EQ(bytes.mid(564), QByteArray(28, '\0'));

    WIN32_FIND_DATAW back;
    ASSERT_TRUE(FindDataFromBytes(bytes, back));
    EXPECT_EQ(FindDataToBytes(back), bytes);
    EXPECT_EQ(FindDataFileName(back), QStringLiteral("报告.pdf"));
    // FindDataFromBytes accepts only the exact 592-byte size; one byte short fails.
    EXPECT_FALSE(FindDataFromBytes(bytes.left(591), back));
}

// A 5-byte file with a set modification time should read back its size and name, and its write
// time to the millisecond. The 0x20 bit is set and the 0x10 bit clear.
TEST(FindData, ReadsWhatTheFileSystemSays)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a file.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    const QDateTime modified =
        QDateTime::fromString(QStringLiteral("2015-06-07T08:09:10.123Z"), Qt::ISODateWithMs);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    WIN32_FIND_DATAW data;
    ASSERT_TRUE(ReadFindData(path, data));
    EXPECT_EQ(FindDataSize(data), 5u);
    EXPECT_EQ(data.dwFileAttributes & 0x30u, 0x20u);
    EXPECT_EQ(FindDataFileName(data), QStringLiteral("a file.txt"));
    EXPECT_EQ(FileTimeToDateTime(data.ftLastWriteTime).toMSecsSinceEpoch(), modified.toMSecsSinceEpoch());
    const QDateTime birth = QFileInfo(path).birthTime();
    const QDateTime created = FileTimeToDateTime(data.ftCreationTime);
    // Creation time follows the birth time, within 1 ms, where the file system reports one;
    // otherwise it equals the write time.
    if (birth.isValid())
        EXPECT_LE(std::abs(created.msecsTo(birth)), 1);
    else
        EXPECT_EQ(data.ftCreationTime, data.ftLastWriteTime);

    WIN32_FIND_DATAW folder;
    ASSERT_TRUE(ReadFindData(dir.path(), folder));
    // A folder has the 0x10 bit set and a size of 0.
    EXPECT_EQ(folder.dwFileAttributes & 0x10u, 0x10u);
    EXPECT_EQ(FindDataSize(folder), 0u);

    // The stale 9 shows that a failed read resets the record, not just leaves it alone.
    data.nFileSizeLow = 9;
    EXPECT_FALSE(ReadFindData(dir.path() + QStringLiteral("/missing"), data));
    EXPECT_EQ(data.nFileSizeLow, 0u);
}

// A file just made reads the same from its descriptor as by its name, whatever its mode.
TEST(FindData, ACreatedFileReadsTheSameFromItsDescriptor)
{
    QTemporaryDir dir;
    // An O_PATH handle to the folder serves as the directory for openat and ReadFindDataAt.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // The modes include 0200 and 0, which do not allow reading. The permissions are changed after
    // the write, while the descriptor stays open.
    for (const mode_t mode : {mode_t(0666), mode_t(0644), mode_t(0444), mode_t(0200), mode_t(0)}) {
        const QString name = QStringLiteral("made-%1.txt").arg(mode, 0, 8);
        const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "1234", 4), 4);
        ASSERT_EQ(::fchmod(fd, mode), 0);
        WIN32_FIND_DATAW fromDescriptor;
        WIN32_FIND_DATAW byName;
        EXPECT_TRUE(ReadFindDataOfCreatedFile(fd, folder, name, fromDescriptor));
        ::close(fd);
        ASSERT_TRUE(ReadFindDataAt(folder, name, byName, false));
        EXPECT_EQ(FindDataToBytes(fromDescriptor), FindDataToBytes(byName)) << name.toStdString();
    }
    ::close(folder);
}

// One look tells a plain file from a link; a link is followed to its target, a broken one is gone.
TEST(FindData, NotesALinkAndFollowsIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1234567");
    }
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString broken = dir.filePath(QStringLiteral("broken.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.txt")), broken));

    WIN32_FIND_DATAW plain;
    WIN32_FIND_DATAW expected;
    // isLink starts as true, so a false result shows the call writes it even for a plain file.
    bool isLink = true;
    ASSERT_TRUE(ReadFindDataNotingLink(target, plain, isLink));
    EXPECT_FALSE(isLink);
    ASSERT_TRUE(ReadFindData(target, expected));
    EXPECT_EQ(FindDataToBytes(plain), FindDataToBytes(expected));

    WIN32_FIND_DATAW followed;
    ASSERT_TRUE(ReadFindDataNotingLink(link, followed, isLink));
    EXPECT_TRUE(isLink);
    ASSERT_TRUE(ReadFindData(link, expected));
    EXPECT_EQ(FindDataToBytes(followed), FindDataToBytes(expected));
    EXPECT_EQ(FindDataSize(followed), 7u);

    // A broken link fails the read but still reports isLink; a missing path reports false.
    EXPECT_FALSE(ReadFindDataNotingLink(broken, followed, isLink));
    EXPECT_TRUE(isLink);
    EXPECT_FALSE(ReadFindDataNotingLink(dir.filePath(QStringLiteral("missing")), followed, isLink));
    EXPECT_FALSE(isLink);
}

// The name has 260 slots, so 300 characters are cut to 259, with the terminator in the last slot.
TEST(FindData, ANameLongerThanTheRecordIsCut)
{
    WIN32_FIND_DATAW data;
    SetFindDataFileName(data, QString(300, QLatin1Char('n')));
    EXPECT_EQ(FindDataFileName(data).size(), 259);
    EXPECT_EQ(data.cFileName[259], u'\0');
}

} // namespace
