#pragma once

#include "store/tables/FileListSource.h"

#include <QList>
#include <QString>

#include <vector>

struct LibraryContext;

// The library side of the content search: which files one collection-tree item holds, and the
// file list showing exactly the files found.
namespace ContentSearchFiles {

struct Candidate
{
    int idFile = 0;
    QString path;
    QString name;
};

// The files of the tree item in the order the item lists them; false when its statement came out
// empty (nothing to search) or the library could not be read (then error holds the reason).
bool ReadCandidates(LibraryContext* context, quint32 itemData, std::vector<Candidate>& files,
                    QString* error = nullptr);

// Replaces the list's rows by the files of ids, in that order, none loaded yet. The rows then load
// by their ids alone, whatever filter composed the list before.
void ListFilesById(const FileListSource& doc, const QList<int>& ids);

} // namespace ContentSearchFiles
