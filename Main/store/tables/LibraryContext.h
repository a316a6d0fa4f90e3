#pragma once

#include <QString>
#include <QStringList>

class CLibraryDatabase;
class CSelectBuilder;
class IDocumentPropertyAccess;
class IStoreHost;

// Which library, in which mode: one per open library, owned by its document and handed by pointer
// to its views, dialogs, table objects and the intake. The assistant builds one per scan.
struct LibraryContext
{
    CLibraryDatabase* database = nullptr;
    // The file list's statement builder; the intake does not use it.
    CSelectBuilder* selectBuilder = nullptr;
    // The lower-case paths of the user's special folders, filled once on first use; owned by the
    // document. Empty means not filled yet.
    QStringList* specialFolders = nullptr;
    // 1: files are copied into the repository folder; 0: the library records where they lie.
    int repositoryFlag = 0;
    int workspaceType = 0;
    // The library file's path, whole (never cut to a fixed length).
    QString libraryPath;
    // Where the store asks and tells the user about this library, and how it reads and writes the
    // properties inside files; not owned. Whoever builds the context sets both before the intake
    // or a property edit runs on it.
    IStoreHost* host = nullptr;
    IDocumentPropertyAccess* properties = nullptr;
};
