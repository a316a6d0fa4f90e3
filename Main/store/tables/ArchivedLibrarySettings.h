#pragma once

#include <QString>
#include <QStringList>

class CLibraryDatabase;
class IStoreHost;

// Gives a library that came out of an archive this machine's own folders, whatever the archive
// named: a new workspace folder and a repository folder of its own below the host's data folder,
// as a new library gets them. Its watched folders are kept, but paused until the user confirms each
// one in the watched-folder dialog; paused receives their paths. All or nothing: false on a
// database error, when the data folder cannot be had or when a watched folder cannot be paused,
// and the library is then as it was.
bool AdoptArchivedLibrarySettings(CLibraryDatabase& database, IStoreHost& host, QStringList& paused);

// Drops every trigger of a library that came out of an archive. The library schema has none, and
// an archive's trigger could put back a path, a folder or a watched folder after they were
// checked, at the next change of a row. False when they cannot be read or dropped.
bool DropArchivedLibraryTriggers(CLibraryDatabase& database);
