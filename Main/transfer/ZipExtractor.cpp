/*
 * Helpers around zip extraction. They decode entry names and turn them into safe relative paths,
 * make a private folder to extract into, and remove trees or empty folders. They also turn faults
 * and skipped entries into text for the user.
 */
#include "transfer/ZipExtractor.h"

#include "transfer/UnmarkedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZipExtractor", text);
}

// Removes name relative to parentFd, recursing through directory descriptors so that depth is not
// limited by path length.
bool RemoveBelow(int parentFd, const char* name, unsigned char type = DT_UNKNOWN)
{
    // What the listing says is no folder is unlinked at once; unlinkat never follows a link, and
    // a folder that took the name since fails and is opened below.
    if (type != DT_UNKNOWN && type != DT_DIR && ::unlinkat(parentFd, name, 0) == 0)
        return true;
    // O_NOFOLLOW makes a link fail here, and the link itself is then unlinked, never its target.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ::unlinkat(parentFd, name, 0) == 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* item = ::readdir(dir)) {
        const QByteArray child(item->d_name);
        if (child == "." || child == "..")
            continue;
        // ok sits on the right of the &&, so every child is still tried after a failure.
        ok = RemoveBelow(::dirfd(dir), item->d_name, item->d_type) && ok;
    }
    ::closedir(dir);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

} // namespace

// The archive's UTF-8 flag is taken as given; without it, the encoding of the bytes is guessed.
QString DecodeArchiveEntryName(const QByteArray& raw, bool flaggedUtf8)
{
    return flaggedUtf8 ? QString::fromUtf8(raw) : DecodeUnmarkedText(raw);
}

QString SafeArchiveEntryPath(const QString& storedName)
{
    QString name = storedName;
    // Archives made on Windows separate folders with backslashes.
    name.replace('\\', '/');
    // For example, a\..\b becomes a/../b and is refused below, ./x//y yields x/y, and ./ yields an
    // empty text.
    if (name.isEmpty() || name.startsWith('/') || name.contains(QChar(0)))
        return {};
    // "C:" and the like name a drive, not a folder below the destination.
    if (name.size() >= 2 && name.at(1) == ':')
        return {};
    QStringList kept;
    for (const QString& part : name.split('/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept << part;
    }
    return kept.join('/');
}

QString MakePrivateFolder(const QString& parent, const QString& prefix)
{
    if (!QDir().mkpath(parent))
        return {};
    QByteArray pattern = QFile::encodeName(QDir::cleanPath(parent) + '/' + prefix + "XXXXXX");
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

bool RemoveFolderTree(const QString& folder)
{
    // An empty name is refused before it is resolved to an absolute path.
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // The default DT_UNKNOWN makes RemoveBelow try the path as a folder first; a plain file falls
    // through to unlinking.
    return RemoveBelow(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData());
}

void RemoveEmptyFolders(const QString& folder)
{
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // Deepest first, so that a parent is empty by the time it is tried.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count('/') > b.count('/'); });
    for (const QString& path : folders)
        QDir().rmdir(path);
}

QString ZipFaultText(ZipEntryFault fault)
{
    switch (fault) {
    case ZipEntryFault::None:
        return {};
    case ZipEntryFault::UnsafeName:
        return tr("名称指向目标文件夹之外");
    case ZipEntryFault::NameTooLong:
        return tr("名称过长");
    case ZipEntryFault::SpecialFile:
        return tr("符号链接或特殊文件");
    case ZipEntryFault::NeedsPassword:
        return tr("需要密码");
    case ZipEntryFault::WrongPassword:
        return tr("密码错误");
    case ZipEntryFault::Unsupported:
        return tr("不支持的压缩或加密方式");
    case ZipEntryFault::BadChecksum:
        return tr("校验和错误（数据损坏或密码错误）");
    case ZipEntryFault::Damaged:
        return tr("数据损坏或不完整");
    case ZipEntryFault::WriteFailed:
        return tr("无法写入");
    case ZipEntryFault::NoSpace:
        return tr("磁盘空间不足");
    case ZipEntryFault::Cancelled:
        return tr("已取消");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

QString DescribeSkippedEntries(const QList<ZipEntryReport>& skipped)
{
    constexpr int kShown = 10;
    QStringList lines;
    for (int i = 0; i < skipped.size() && i < kShown; ++i)
        lines << QStringLiteral("%1：%2").arg(skipped.at(i).name, ZipFaultText(skipped.at(i).fault));
    // For example, 13 skipped entries give 10 lines plus one line counting the other 3.
    if (skipped.size() > kShown)
        lines << tr("另有 %1 项").arg(skipped.size() - kShown);
    return lines.join('\n');
}

QByteArray ZipPasswordBytes(const QString& password)
{
    return password.toUtf8();
}
