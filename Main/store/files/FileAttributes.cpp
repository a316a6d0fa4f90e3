/*
 * Derives a Windows-style attribute word from what QFileInfo reports about an entry.
 */
#include "store/files/FileAttributes.h"

#include <QFileInfo>

quint32 WindowsFileAttributes(const QFileInfo& file)
{
    quint32 attributes = 0;
    if (file.isDir())
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!file.isWritable())
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (file.fileName().startsWith(QLatin1Char('.')))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (file.isFile())
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    // An entry gets NORMAL only when no other bit is set. A writable file ".a" gives
    // HIDDEN|ARCHIVE (0x22), and a folder "x" that is not writable gives DIRECTORY|READONLY
    // (0x11).
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    return attributes;
}

quint32 WindowsFileAttributes(const QString& path)
{
    return WindowsFileAttributes(QFileInfo(path));
}
