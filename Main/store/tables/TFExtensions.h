#pragma once

#include "store/tables/DBTable.h"

#include <QString>

class CIDData;

// The FExtensions table: the file types, named by their extension without the dot.
class CTFExtensions : public CDBTable
{
public:
    // The type group that new types join ("Other").
    static constexpr quint32 kOtherGroup = 7;

    explicit CTFExtensions(CLibraryDatabase* database);

    bool LoadRow() override;

    bool SelectAll();
    bool SelectByID(int id);
    bool SelectOfWatchedFolder(int watchedFolderId);
    // Empties the record and fills it with (idFExtension, Name); true when at least one type was found.
    bool LoadWatchedFolderExtensions(CIDData& record, int watchedFolderId);
    // The id of the type of an extension or file name (the part after its last "."), created in
    // the group "Other" when missing. Names compare exactly: another letter case is another type.
    // -1 on a database error.
    int FindOrAdd(const QString& extension);

    int id = 0;
    QString Name;
    QString Desc;
};

class CLibraryDatabase;
// True when a file type of that name (lower case, without the dot) is in one of the groups the
// PDF conversion takes (2 to 5). No exception leaves.
bool IsConvertibleFileTypeName(CLibraryDatabase* database, const QString& extension);
