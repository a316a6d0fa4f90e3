#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class CLibraryDatabase;
class IDocumentPropertyAccess;
struct AddFileOptions;
struct CTWatchedFolder_Entry;
struct LibraryContext;
struct RepositoryInfo;

// The assistant's intake: runs of the shared intake without window or question, with the
// watched folder's settings as options. A file the library already holds keeps its row, id,
// tags and links; only its changed disk facts are stored again.

// The options a watched folder applies to every file it adds.
AddFileOptions WatchedFolderOptions(const CTWatchedFolder_Entry& entry);

// Direct mode: adds the files where they lie. Stops before the next file once pause is set.
// The ids of the added files go into ids; returns how many were added.
int AddFilesByReference(const CTWatchedFolder_Entry& entry, QList<int>& ids, LibraryContext& context,
                        const QStringList& paths, const std::atomic_bool& pause);
// Repository mode: copies the sources not imported before into the repository and adds them.
// Stops before the next file once pause is set. A source that changed while it was copied is
// taken back (row and copy) and waits for the next pass. Returns how many were added.
int ImportFilesToLibrary(const QStringList& paths, const CTWatchedFolder_Entry& entry, RepositoryInfo& info,
                         const std::atomic_bool& pause);
// Adds one file that lies at path under name; true when a row was inserted.
bool AddFileToLibrary(const AddFileOptions& options, LibraryContext& context, const QString& path,
                      const QString& name);

// One folder's files into the library by its mode; the number of files added.
// properties reads what the files say about themselves.
int AddWatchedFolderFiles(const CTWatchedFolder_Entry& entry, CLibraryDatabase& database,
                          const QString& repositoryFolder, const QStringList& paths,
                          IDocumentPropertyAccess& properties, const std::atomic_bool& pause);
