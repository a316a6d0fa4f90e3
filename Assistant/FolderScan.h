#pragma once

#include "store/files/FolderWalk.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// The files of a watched folder: every regular file below it (its sub-folders too when asked),
// without the file-count limit of the interactive intake. The search ends early when pause
// becomes set. Always true.
bool CollectFolderFiles(const QString& folder, bool includeSubfolders, QStringList& files,
                        const std::atomic<bool>& pause);
// The same with what one stat of each file told.
bool CollectFolderFiles(const QString& folder, bool includeSubfolders, QList<WalkedFile>& files,
                        const std::atomic<bool>& pause);

// Keeps only the files whose extension (the text after the name's last '.', or the whole name
// without one) is one of names, in any letter case; the order stays. Any case, as the main
// program's chosen types are: scanners and cameras name their files SCAN0001.PDF or IMG_0001.JPG,
// and a folder limited to pdf is meant to take them.
void FilterByExtensions(QStringList& files, const QStringList& names);
void FilterByExtensions(QList<WalkedFile>& files, const QStringList& names);

// What tells a file at rest from one being written: its size and modification time.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since 1970, UTC
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path);

// A file modified this recently may still be being written; it waits for the next pass.
inline constexpr qint64 kSettleTimeMs = 2000;
// Drops the files modified less than kSettleTimeMs before now.
void DropFilesBeingWritten(QStringList& files, const QDateTime& now = QDateTime::currentDateTimeUtc());
