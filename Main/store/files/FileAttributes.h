#pragma once

#include <QString>
#include <QtGlobal>

class QFileInfo;

constexpr quint32 FILE_ATTRIBUTE_READONLY = 0x1;
constexpr quint32 FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr quint32 FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr quint32 FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr quint32 FILE_ATTRIBUTE_NORMAL = 0x80;

// The attribute word stored for a file: directory, read-only (not writable by this user), hidden
// (name starts with "."), archive for regular files, normal when no other bit is set.
quint32 WindowsFileAttributes(const QFileInfo& file);
quint32 WindowsFileAttributes(const QString& path);
