/*
 * Reads and writes watched-folder rows of WFolders together with their file-type and tag link
 * rows. SelectAll or SelectByID runs a query, and LoadRow maps its current row onto the public
 * members. Save writes those members back through store inside one transaction, and DeleteByID
 * removes a folder with its links the same way. The members are the shared state: LoadRow fills
 * them, store reads them and may assign id.
 */
#include "store/tables/TWatchedFolder.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/TableRows.h"

CTWatchedFolder::CTWatchedFolder(CLibraryDatabase* database) : CDBTable(database) {}

bool CTWatchedFolder::LoadRow()
{
    // Columns are taken by position from "select *", so this order must follow the table's column
    // order: 0 is id, 1 is Name, 2 is Path, then come the flags, collection, interval and the
    // Use/text pairs, ending with the tags flag at 17.
    return loadCurrentRow([this] {
        const CppSQLite3Query& q = *m_query;
        id = q.ColumnInt(0);
        Name = q.ColumnText(1);
        Path = q.ColumnText(2);
        IncludeSubfolders = q.ColumnInt(3) != 0;
        AllFileType = q.ColumnInt(4) != 0;
        collectionId = q.ColumnInt(5);
        Frequency = q.ColumnInt(6);
        // The texts are reset first, so texts.tags, which has no column, comes back empty instead
        // of keeping a value from an earlier row.
        texts = DocumentTexts();
        texts.given.title = q.ColumnInt(7) != 0;
        texts.title = q.ColumnText(8);
        texts.given.author = q.ColumnInt(9) != 0;
        texts.author = q.ColumnText(10);
        texts.given.subject = q.ColumnInt(11) != 0;
        texts.subject = q.ColumnText(12);
        texts.given.category = q.ColumnInt(13) != 0;
        texts.category = q.ColumnText(14);
        texts.given.comments = q.ColumnInt(15) != 0;
        texts.comments = q.ColumnText(16);
        texts.given.tags = q.ColumnInt(17) != 0;
    });
}

bool CTWatchedFolder::SelectAll()
{
    return Select(QStringLiteral("select * from WFolders"));
}

bool CTWatchedFolder::SelectByID(int folderId)
{
    return SelectRow(FormatSql("select * from WFolders where idWFolder = %u", {quint32(folderId)}));
}

bool CTWatchedFolder::store(const QList<int>* typeIds, const QList<int>* tagIds)
{
    CLibraryDatabase& db = *m_database;
    // An existing folder first loses all its type and tag links, so the lists passed in replace
    // them; a null list therefore leaves that folder with no links of that kind.
    if (id > 0) {
        if (LibraryConnection(db).Execute(FormatSql(
                "delete from WFolders_has_FExtensions where  WFolders_idWFolder = %d;", {id})) != 0 ||
            LibraryConnection(db).Execute(
                FormatSql("delete from WFolders_has_Tags where  WFolders_idWFolder = %d;", {id})) != 0)
            return false;
        // Name is not part of the update, so it keeps what the row holds; Execute answers 0 on
        // success.
        if (LibraryConnection(db).Execute(BoundSql(
                QStringLiteral("update WFolders set Path = ?, IncludeSubfolders = ?, AllFileType = ?, "
                               "Collections_idCollection = ?, Frequency = ?, UseTitle = ?, Title = ?, "
                               "UseAuthor = ?, Author = ?, UseSubject = ?, Subject = ?, UseCategories = ?, "
                               "Categories = ?, UseComments = ?, Comments = ?, UseTags = ? where idWFolder "
                               "= ?;"),
                {Path, quint32(IncludeSubfolders), int(AllFileType), quint32(collectionId), Frequency,
                 int(texts.given.title), texts.title, int(texts.given.author), texts.author,
                 int(texts.given.subject), texts.subject, int(texts.given.category), texts.category,
                 int(texts.given.comments), texts.comments, int(texts.given.tags), quint32(id)})) != 0)
            return false;
    } else {
        // A new id is one above the largest stored id; e.g. stored ids 3 and 7 give 8.
        id = LibraryConnection(db).QueryInt(QStringLiteral("select max(idWFolder) from WFolders;")) + 1;
        if (LibraryConnection(db).Execute(BoundSql(
                QStringLiteral(
                    "insert into WFolders values (?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {quint32(id), Path, quint32(IncludeSubfolders), int(AllFileType), quint32(collectionId),
                 Frequency, int(texts.given.title), texts.title, int(texts.given.author), texts.author,
                 int(texts.given.subject), texts.subject, int(texts.given.category), texts.category,
                 int(texts.given.comments), texts.comments, int(texts.given.tags)})) != 0)
            return false;
    }
    // A 0 from AddExtensionToWatchedFolder or AddTagToWatchedFolder is taken as failure, the
    // opposite of Execute's convention; the first failed link ends the save with false.
    if (typeIds) {
        for (int typeId : *typeIds) {
            if (AddExtensionToWatchedFolder(db, id, typeId) == 0)
                return false;
        }
    }
    if (tagIds) {
        for (int tagId : *tagIds) {
            if (AddTagToWatchedFolder(db, id, tagId) == 0)
                return false;
        }
    }
    return true;
}

// store runs only through here, so its deletes, row write and link inserts always share one
// transaction.
bool CTWatchedFolder::Save(const QList<int>* typeIds, const QList<int>* tagIds)
{
    // The links are replaced and the row written together, or not at all.
    return ExecuteInTransactionKeepingId(m_database, id, [&] { return store(typeIds, tagIds); });
}

bool CTWatchedFolder::DeleteByID(int folderId)
{
    // The link rows go before the folder row; && stops at the first statement that does not answer
    // 0, and the transaction is then not committed.
    return ExecuteInTransaction(m_database, [&] {
        CLibraryDatabase& db = *m_database;
        return LibraryConnection(db).Execute(FormatSql(
                   "delete from WFolders_has_FExtensions where  WFolders_idWFolder = %d;", {folderId})) ==
                   0 &&
               LibraryConnection(db).Execute(FormatSql(
                   "delete from WFolders_has_Tags where  WFolders_idWFolder = %d;", {folderId})) == 0 &&
               LibraryConnection(db).Execute(
                   FormatSql("delete from WFolders where idWFolder = %u", {quint32(folderId)})) == 0;
    });
}
