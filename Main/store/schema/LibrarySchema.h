#pragma once

#include <QList>
#include <QString>

class CLibraryDatabase;
class IStoreHost;

// One table of the library file: its name and its CREATE text exactly as stored in sqlite_master.
struct LibraryTableDefinition
{
    const char* name;
    const char* createSql;
};

// The fourteen tables a library is created with, in the order in which they are created.
const QList<LibraryTableDefinition>& LibraryTableDefinitions();

// Creates every missing table; a new library gets its default rows and SetInfo rows with its
// tables, in one transaction (taken only when a table is missing). Sets the database's
// created-new flag when it created Collections. The host shows a progress window and gives the
// data folder below which a new library's folders are made. Returns true.
bool CreateLibrarySchema(CLibraryDatabase& database, IStoreHost& host);
// The default file types, type groups and tags; 0 when one insert raised (the rest are not run).
int InsertDefaultRows(CLibraryDatabase& database);

// Link rows. Results: 2 already linked, 1 linked now, 0 on a database error.
int AddFileToCollection(CLibraryDatabase& database, int collectionId, int fileId);
int AddTagToFile(CLibraryDatabase& database, int fileId, int tagId);
int AddTagToWatchedFolder(CLibraryDatabase& database, int watchedFolderId, int tagId);
int AddExtensionToWatchedFolder(CLibraryDatabase& database, int watchedFolderId, int typeId);
// 1 removed, 2 not linked, 0 on a database error.
int RemoveFileFromCollection(CLibraryDatabase& database, int collectionId, int fileId);
// 1 removed, 0 not linked or on a database error.
int RemoveTagFromFile(CLibraryDatabase& database, int fileId, int tagId);
// 1, or 0 on a database error.
int RemoveAllTagsOfFile(CLibraryDatabase& database, int fileId);

// Whether all fourteen tables exist (read only; false when the file cannot be read).
bool HasEveryLibraryTable(CLibraryDatabase& database);
// The indexes beside the tables; a missing one is made, an existing one costs no write. A library
// opened read-only lists slower, nothing more.
void CreateLibraryIndexes(CLibraryDatabase& database);
// Whether the library has the table (names compare without letter case, as SQLite's do).
bool HasTable(CLibraryDatabase& database, const QString& table);
bool HasColumn(CLibraryDatabase& database, const QString& table, const QString& column);
