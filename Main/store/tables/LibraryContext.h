#pragma once

#include <QString>
#include <QStringList>

class CLibraryDatabase;
class CSelectBuilder;
class IDocumentPropertyAccess;
class IStoreHost;

// How a library keeps its files: the repository flag of its context and settings (the library's
// "isRepository" setting YES or NO), and the mode of a watched folder, stored as these numbers.
namespace LibraryMode {
enum : int
{
    Direct = 0,     // the library records where the files lie
    Repository = 1, // files are copied into the repository folder
};
} // namespace LibraryMode

// What a workspace scan does with a changed checked-out copy: the library's "WorkspaceType"
// setting, stored as these numbers.
namespace WorkspacePolicy {
enum : int
{
    IgnoreChanges = 0,  // the change is ignored
    RestoreChanges = 1, // the copy is restored to the repository at once
    RestampChanges = 2, // the copy is re-stamped and stays listed as changed
};
} // namespace WorkspacePolicy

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
    // A LibraryMode value, as the library's "isRepository" setting says.
    int repositoryFlag = LibraryMode::Direct;
    // A WorkspacePolicy value, as stored in the library's "WorkspaceType" setting.
    int workspaceType = WorkspacePolicy::IgnoreChanges;
    // The library file's path, whole (never cut to a fixed length).
    QString libraryPath;
    // Where the store asks and tells the user about this library, and how it reads and writes the
    // properties inside files; not owned. Whoever builds the context sets both before the intake
    // or a property edit runs on it.
    IStoreHost* host = nullptr;
    IDocumentPropertyAccess* properties = nullptr;
};
