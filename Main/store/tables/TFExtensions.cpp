/*
 * Reads and writes rows of the FExtensions table through the CDBTable query. LoadRow copies
 * columns 0 to 2 of the current row into id, Name and Desc, and the Select methods position that
 * query on rows that LoadWatchedFolderExtensions walks with MoveNext. FindOrAdd cuts a file name
 * down to its extension, looks it up, inserts it in kOtherGroup when absent, and leaves the found
 * row loaded. IsConvertibleFileTypeName reads the table through a query of its own and does not
 * touch any CTFExtensions state.
 */
#include "store/tables/TFExtensions.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/IDData.h"

CTFExtensions::CTFExtensions(CLibraryDatabase* database) : CDBTable(database) {}

bool CTFExtensions::LoadRow()
{
    return loadCurrentRow([this] {
        id = m_query->ColumnInt(0);
        Name = m_query->ColumnText(1);
        Desc = m_query->ColumnText(2);
    });
}

bool CTFExtensions::SelectAll()
{
    return Select(QStringLiteral("select * from FExtensions"));
}

bool CTFExtensions::SelectByID(int typeId)
{
    return SelectRow(FormatSql("select * from FExtensions where FExtensions.idFExtension = %d", {typeId}));
}

bool CTFExtensions::SelectOfWatchedFolder(int watchedFolderId)
{
    return Select(FormatSql("select FExtensions.* from FExtensions, WFolders_has_FExtensions where  "
                            "WFolders_has_FExtensions.WFolders_idWFolder = %d and "
                            "WFolders_has_FExtensions.FExtensions_idFExtension = FExtensions.idFExtension;",
                            {watchedFolderId}));
}

bool CTFExtensions::LoadWatchedFolderExtensions(CIDData& record, int watchedFolderId)
{
    // Cleared first, so the result speaks only of this folder's types, and a failed select leaves
    // the record empty.
    record.Clear();
    if (!SelectOfWatchedFolder(watchedFolderId))
        return false;
    while (m_rowLoaded) {
        record.Add(id, Name);
        MoveNext();
    }
    return !record.IsEmpty();
}

int CTFExtensions::FindOrAdd(const QString& extension)
{
    if (!m_database)
        return -1;
    QString name = extension;
    // Only the part after the last dot counts: "report.tar.gz" gives "gz", ".pdf" gives "pdf", and
    // a text without a dot is taken whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.mid(dot + 1);
    try {
        CppSQLite3Statement select =
            LibraryConnection(*m_database)
                .Prepare(QStringLiteral("select * from FExtensions where Name = ?;"));
        select.bind(1, name);
        *m_query = select.Query();
        // With no row yet, the name is inserted with an empty description in kOtherGroup, and the
        // same prepared select runs again so that m_query stands on the new row.
        if (m_query->Eof()) {
            LibraryConnection(*m_database)
                .Prepare(QStringLiteral("insert into FExtensions values (NULL, ?, '', NULL, ?)"))
                .bind(1, name)
                .bind(2, qint64(kOtherGroup))
                .Execute();
            *m_query = select.Query();
        }
        if (!LoadRow() || !m_rowLoaded)
            return -1;
        return id;
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

bool IsConvertibleFileTypeName(CLibraryDatabase* database, const QString& extension)
{
    if (!database || !database->isOpen())
        return false;
    try {
        CppSQLite3Query query = LibraryConnection(*database).Query(QStringLiteral(
            "select * from FExtensions where (MFilters_idMfilter = 2) OR (MFilters_idMfilter = 3) "
            "OR (MFilters_idMfilter = 4) OR (MFilters_idMfilter = 5)"));
        // The Name column is found by its header, letter case aside; when no such column exists,
        // no type matches.
        int nameColumn = -1;
        for (int c = 0; c < query.ColumnCount(); ++c) {
            if (query.ColumnName(c).compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                nameColumn = c;
        }
        if (nameColumn < 0)
            return false;
        for (; !query.Eof(); query.NextRow()) {
            // The extension is compared exactly, letter case included.
            if (query.ColumnText(nameColumn) == extension)
                return true;
        }
    } catch (const CppSQLite3Exception&) {
    }
    return false;
}
