/*
 * Reads and rewrites the Path and Name columns of the Files table for whole-library work. Each
 * function catches CppSQLite3Exception and reports failure through its return value instead of
 * raising. SetFilePaths writes every row inside one transaction, and FilePathsOf splits its ids
 * into chunks so each statement stays bounded.
 */
#include "store/tables/FileLocations.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/IDListSql.h"
#include "store/sql/SqlFormat.h"
#include "store/sql/SqlTransaction.h"

bool LoadFileLocations(CLibraryDatabase& database, QList<FileLocation>& files)
{
    // Cleared first so the list holds only this read; cleared again on an error, so a false return
    // never leaves a partial list.
    files.clear();
    try {
        CppSQLite3Query query = LibraryConnection(database).Query(
            QStringLiteral("select idFile, Path, Name from Files order by idFile;"));
        while (!query.Eof()) {
            files << FileLocation{query.ColumnInt(0), query.ColumnText(1), query.ColumnText(2)};
            query.NextRow();
        }
    } catch (const CppSQLite3Exception&) {
        files.clear();
        return false;
    }
    return true;
}

bool SetFilePaths(CLibraryDatabase& database, const QList<QPair<int, QString>>& paths)
{
    try {
        SqlTransaction transaction(database.db());
        // No transaction could be begun, so nothing is written.
        if (!transaction.active())
            return false;
        // One kept statement for every row: preparing it anew per row cost more than the update.
        for (const auto& [id, path] : paths)
            LibraryConnection(database)
                .Cached(QStringLiteral("update Files set Path = ? where idFile = ?;"))
                .bind(1, path)
                .bind(2, id)
                .Execute();
        return transaction.commit();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

QStringList FilePathsOf(CLibraryDatabase& database, const QList<int>& ids)
{
    // A few hundred ids a statement keep each statement short, however many are asked for.
    constexpr qsizetype kIdsAStatement = 500;
    QStringList paths;
    try {
        // E.g. 1200 ids give three statements, for ids 0..499, 500..999 and 1000..1199; an empty
        // list runs none.
        for (qsizetype first = 0; first < ids.size(); first += kIdsAStatement) {
            const QString condition =
                IdListCondition(QStringLiteral("idFile"), ids.mid(first, kIdsAStatement));
            CppSQLite3Query query = LibraryConnection(database).Query(
                QStringLiteral("select Path from Files where ") + condition);
            for (; !query.Eof(); query.NextRow())
                paths << query.ColumnText(0);
        }
    } catch (const CppSQLite3Exception&) {
        // An error in any chunk also discards the paths already read from earlier chunks.
        return {};
    }
    return paths;
}
