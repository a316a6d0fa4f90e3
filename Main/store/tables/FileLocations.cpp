#include "store/tables/FileLocations.h"

#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlTransaction.h"

bool LoadFileLocations(CLibraryDatabase& database, QList<FileLocation>& files)
{
    files.clear();
    try {
        CppSQLite3Query query =
            database.Query(QStringLiteral("select idFile, Path, Name from Files order by idFile;"));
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
        if (!transaction.active())
            return false;
        for (const auto& [id, path] : paths)
            database.Execute(
                BoundSql(QStringLiteral("update Files set Path = ? where idFile = ?;"), {path, id}));
        return transaction.commit();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}
