/*
 * Runs the organisation dialogs' edits as single statements or as transactions. The helper
 * changesRows turns "no row changed" into failure, so a missing tag or file entry reports false
 * instead of silently succeeding.
 */
#include "store/tables/OrganiseEdits.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/TableRows.h"

namespace {

// One statement that must change at least one row.
bool changesRows(CLibraryDatabase* database, const BoundSql& sql)
{
    // Execute returning 0 counts as success, and changes() counts the rows changed by the last
    // statement, so an update or delete that matched nothing gives false.
    return LibraryConnection(*database).Execute(sql) == 0 && database->db().changes() > 0;
}

} // namespace

bool DeleteTagByID(CLibraryDatabase* database, int tagId)
{
    return ExecuteInTransaction(database, [&] {
        // The two link deletes may remove nothing. Only the delete from Tags must hit a row, and a
        // false from any step makes the whole lambda return false.
        return LibraryConnection(*database).Execute(
                   FormatSql("delete from Files_has_Tags where Tags_idTag = %d", {tagId})) == 0 &&
               LibraryConnection(*database).Execute(
                   FormatSql("delete from WFolders_has_Tags where Tags_idTag = %d", {tagId})) == 0 &&
               changesRows(database, FormatSql("delete from Tags where idTag = %d", {tagId}));
    });
}

bool RenameFileEntry(CLibraryDatabase* database, int fileId, const QString& name)
{
    if (!database)
        return false;
    try {
        return changesRows(database, BoundSql(QStringLiteral("update Files set Name = ? where idFile = ?;"),
                                              {name, quint32(fileId)}));
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool ReplaceFileTags(CLibraryDatabase* database, int fileId, const QList<int>& tagIds)
{
    return ExecuteInTransaction(database, [&] {
        // Clearing counts as success only on a return of 1, while each added link fails on 0. The
        // first failing tag stops the loop.
        if (RemoveAllTagsOfFile(*database, fileId) != 1)
            return false;
        for (int tagId : tagIds) {
            if (AddTagToFile(*database, fileId, tagId) == 0)
                return false;
        }
        return true;
    });
}
