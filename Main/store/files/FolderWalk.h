#pragma once

#include <QString>

#include <atomic>
#include <functional>

// What a walk learnt of one file from its one stat: the facts a library row records of it, as
// ReadFindData gives them (size, 100-ns times, attribute word).
struct WalkedFile
{
    QString path;
    // False for a symbolic link and for a name that is not valid UTF-8: the walk did not look
    // at the file itself, and only the intake can tell what it is.
    bool hasFacts = false;
    quint64 size = 0;
    quint64 created = 0;
    quint64 modified = 0;
    quint32 attributes = 0;
};

// The regular files below folder (its sub-folders too when asked), in the order and with the
// paths CFileFinder::FindAllFiles gives for a mask of regular files with StayInside: the
// sub-folders first, then the folder's own files, each by name; the walk keeps inside folder
// (see FolderBounds), each real folder is walked once; names that are not valid UTF-8 come last,
// as they are. Each file is looked at with one
// stat of its folder entry. The walk ends early once stop is set.
void WalkFolderFiles(const QString& folder, bool subfolders,
                     const std::function<void(WalkedFile&& file)>& found, const std::atomic<bool>& stop);

// The same facts of one path, read on their own (no facts for a link or a folder).
WalkedFile FileFactsOf(const QString& path);

// A folder entry's name as the file system holds it; false when it is not valid UTF-8.
bool DecodeEntryName(const QByteArray& bytes, QString& name);
