#pragma once

#include <QList>
#include <QString>

class CLibraryDatabase;

// Edits of the organisation dialogs that the table classes do not offer.

// Deletes the tag with this id together with its links to files and watched folders, all or
// nothing. False on a database error or when there is no such tag.
bool DeleteTagByID(CLibraryDatabase* database, int tagId);
// Gives the library entry of fileId the shown name; the file on disk keeps its own. False on a
// database error or when there is no such entry.
bool RenameFileEntry(CLibraryDatabase* database, int fileId, const QString& name);
// The file's tag links become exactly tagIds, all or nothing.
bool ReplaceFileTags(CLibraryDatabase* database, int fileId, const QList<int>& tagIds);
