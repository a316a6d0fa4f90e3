#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CLibraryDatabase;
class CTFiles;
struct AddFileOptions;
struct LibraryContext;

// The interactive intake operations of the Files table, over a record bound to its library. They
// are runs of FileIntake (FileIntake.h) with the main program's settings.

// Adds the paths where they lie. ids (when given) receives the id of every file added and of every
// file the library already held. Returns the number of files added.
int AddFiles(CTFiles& files, QList<int>* ids, const QStringList& paths,
             const AddFileOptions* options = nullptr);
// Adds the file now at path under name (the repository road); true when a row was inserted.
bool AddFile(CTFiles& files, const AddFileOptions* options, const QString& path, const QString& name);
// Replaces the rows of files that changed on disk, keeping their collections and tags under the
// new ids (which go into ids). Returns the number of files re-added.
int ReimportFile(CTFiles& files, const QStringList& paths, QList<int>* ids = nullptr);
// The target of a link file (a symbolic link or a ".desktop" link); empty when path is none or
// its target is gone.
QString ResolveShortcut(const QString& path);
// Links the file to each tag named in the ";"-separated text (each name trimmed, empty names
// skipped), creating the tags that do not exist.
void AddTagsFromString(CLibraryDatabase& database, int fileId, const QString& text);

// Moves the collection and tag links and the source records of oldId to newId and deletes the
// old row; false on a database error (the caller's transaction then rolls everything back).
bool MoveFileRow(CLibraryDatabase& database, int oldId, int newId);
