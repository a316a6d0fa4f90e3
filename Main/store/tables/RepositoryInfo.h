#pragma once

#include <QString>

struct LibraryContext;

// A library in repository mode: its context and its repository folder, with the naming rule of
// the copies kept there.
struct RepositoryInfo
{
    LibraryContext* context = nullptr;
    // The library's SetInfo value 'Repository', ending with "/".
    QString folder;

    // Always true.
    bool SetFolder(const QString& text);

    // The path for the repository copy of a file named sourceName: "%06d_%s" of the number and the
    // name in the folder, with "(1)", "(2)", ... before the extension while that name is taken.
    // Number -1 stands for the library's next file id (only a name: the row's id comes from its
    // insert). Creates the folder when it is missing and the store may write there; the empty text
    // when it may not or cannot. Nothing is created at the returned path. A database error of the
    // next file id passes to the caller.
    QString MakeFileName(const QString& sourceName, int number) const;
    // As MakeFileName in a folder the caller has found allowed and created, once for a whole run:
    // the check resolves every folder of the path, a cost many times that of the copy itself.
    QString MakeFileNameInCheckedFolder(const QString& sourceName, int number) const;
    // The names MakeFileName tries in turn, without looking at the disk: counter 0 the plain
    // "%06d_%s", then the one with "(counter)" before the extension. For a caller that checks each
    // name itself; the empty text without a folder.
    QString FileNameCandidate(const QString& sourceName, int number, int counter) const;
};
