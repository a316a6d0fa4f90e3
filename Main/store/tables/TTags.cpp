/*
 * Reads and writes the Tags table and the tags linked to files and watched folders. The Select
 * methods position the CDBTable query, and loadInto walks those rows with MoveNext into a CIDData
 * record. The methods that gather tags over lists of files or the whole table fill the record
 * through the AppendIdNameRows helpers instead, ordered with the PELLAM_NAMES collation. FindOrAdd
 * and the other writers go straight to the connection and leave the table's loaded row alone.
 */
#include "store/tables/TTags.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/IDData.h"
#include "store/tables/TableRows.h"

CTTags::CTTags(CLibraryDatabase* database) : CDBTable(database) {}

bool CTTags::LoadRow()
{
    return loadCurrentRow([this] {
        id = m_query->ColumnInt(0);
        Name = m_query->ColumnText(1);
    });
}

bool CTTags::SelectAll()
{
    return Select(QStringLiteral("select * from Tags;"));
}

bool CTTags::SelectOfFile(int fileId)
{
    return Select(
        FormatSql("select Tags.* from Tags, Files_has_Tags where Files_has_Tags.Files_idFile = %d and "
                  "Files_has_Tags.Tags_idTag = Tags.idTag;",
                  {fileId}));
}

bool CTTags::SelectOfWatchedFolder(int watchedFolderId)
{
    return Select(
        FormatSql("select Tags.* from Tags, WFolders_has_Tags where WFolders_has_Tags.WFolders_idWFolder = "
                  "%d and WFolders_has_Tags.Tags_idTag = Tags.idTag;",
                  {watchedFolderId}));
}

int CTTags::FindOrAdd(const QString& name)
{
    if (!m_database)
        return 0;
    try {
        CppSQLite3Statement select =
            LibraryConnection(*m_database).Prepare(QStringLiteral("select idTag from Tags where Name = ?;"));
        select.bind(1, name);
        {
            // The block ends this first query before the insert and before the same statement runs
            // again.
            CppSQLite3Query found = select.Query();
            if (!found.Eof())
                return found.ColumnInt(0);
        }
        LibraryConnection(*m_database)
            .Prepare(QStringLiteral("insert into Tags values (NULL, ?, NULL)"))
            .bind(1, name)
            .Execute();
        // Selected again rather than taken from the insert: when another process added the same
        // name at the same moment, both then use the same (first) row.
        CppSQLite3Query added = select.Query();
        return added.Eof() ? 0 : added.ColumnInt(0);
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

bool CTTags::DeleteByName(const QString& name)
{
    return ExecuteStatement(
        m_database, [&] { return BoundSql(QStringLiteral("delete from Tags where Name = ?;"), {name}); });
}

bool CTTags::Rename()
{
    return ExecuteStatement(m_database, [&] {
        return BoundSql(QStringLiteral("update Tags set Name = ? where idTag = ?;"), {Name, id});
    });
}

bool CTTags::loadInto(CIDData& record, bool selected)
{
    // A failed select answers false and leaves the record as the caller left it; both callers
    // clear it first.
    if (!selected)
        return false;
    while (m_rowLoaded) {
        record.Add(id, Name);
        MoveNext();
    }
    // Because the callers clear the record first, true means at least one row was added.
    return !record.IsEmpty();
}

bool CTTags::LoadFileTags(CIDData& record, int fileId)
{
    record.Clear();
    return loadInto(record, SelectOfFile(fileId));
}

bool CTTags::LoadWatchedFolderTags(CIDData& record, int watchedFolderId)
{
    record.Clear();
    return loadInto(record, SelectOfWatchedFolder(watchedFolderId));
}

int CTTags::GetFileTagsText(int fileId, QString& text)
{
    CIDData record;
    // The record is local, so nothing from an earlier call carries over; JoinNames writes the
    // joined names into text.
    if (!LoadFileTags(record, fileId))
        return 0;
    record.JoinNames(text);
    return record.Count();
}

bool CTTags::GetTagsOfFiles(const QList<int>& fileIds, CIDData& record)
{
    // %s takes the condition that AppendIdNameRowsOfIds builds on Files_has_Tags.Files_idFile for
    // the ids. Grouping by the tag id gives each tag once, however many of the files carry it.
    return AppendIdNameRowsOfIds(
        m_database,
        "select distinct * from Tags, Files_has_Tags where Tags.idTag = Files_has_Tags.Tags_idTag "
        "AND (%s) group by Files_has_Tags.Tags_idTag order by Name collate PELLAM_NAMES;",
        QStringLiteral("Files_has_Tags.Files_idFile"), fileIds, record);
}

bool CTTags::GetAllTags(CIDData& record)
{
    return AppendIdNameRows(
        m_database, [] { return QStringLiteral("select * from Tags order by Name collate PELLAM_NAMES;"); },
        record);
}
