/*
 * Rewrites one Files row's Path and Name by id, succeeding only when the database is open, the
 * update runs without error and exactly one row changed.
 */
#include "store/tables/FileRename.h"

#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"

bool RenameFileRecord(CLibraryDatabase& database, int fileId, const QString& path, const QString& name)
{
    if (!database.isOpen())
        return false;
    try {
        // 0 is the statement's success; the row must also have been there.
        return database.Execute(FormatSql("update Files set Path = '%s', Name = '%s' where idFile = %d;",
                                          {path, name, fileId})) == 0 &&
               database.db().changes() == 1;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}
