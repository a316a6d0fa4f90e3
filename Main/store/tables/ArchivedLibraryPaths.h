#pragma once

#include <QString>
#include <QStringList>

class CLibraryDatabase;

// Makes the rows of a library that came out of an archive name files below folder, the folder it
// is unpacked into: a relative path gets the folder in front and is normalised. A row whose path,
// so prefixed and normalised, would not lie below the folder (an absolute path, one that climbs
// out with "..", an empty one) is deleted with its links, so that no later open, print or delete
// acts on a file the archive chose; refused receives the stored paths of those rows. All or
// nothing: false on a database error, and the library is then as it was.
bool ConfineArchivedLibraryPaths(CLibraryDatabase& database, const QString& folder, QStringList& refused);

// The path a row stored as stored names once its library lies in folder, or the empty text when
// that is not below folder.
QString ConfinedArchivedPath(const QString& folder, const QString& stored);
