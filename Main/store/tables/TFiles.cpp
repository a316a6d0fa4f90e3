/*
 * Maps a CTFiles record to its Files row and back, with sizes and file times held as pairs of
 * 32-bit columns. LoadRow reads columns 0 to 20 into the record. Insert and Update write the same
 * halves plus four time-stamp texts: Insert binds them one by one, and Update gathers them through
 * appendRecordValues and appendTimeStamps. The other methods change single columns or whole sets
 * of rows. RefreshFromDisk compares the record's find data with the file on disk and keeps the
 * stored MissingOnDisk flag and the member flags in step.
 */
#include "store/tables/TFiles.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TableRows.h"

namespace {

// Each half is stored as a 64-bit integer and only its low 32 bits are kept, so a stored
// 4294967295 and a stored -1 both give 0xffffffff.
quint32 half(const CppSQLite3Query& query, int column)
{
    return quint32(query.ColumnInt64(column) & 0xffffffffu);
}

} // namespace

CTFiles::CTFiles(LibraryContext* context)
    : CDBTable(context ? context->database : nullptr),
      specialFolders(context ? context->specialFolders : nullptr), m_context(context)
{}

// m_database stays null, so FindIDByPath and Insert return -1 and GetNextFileID raises.
CTFiles::CTFiles() : CDBTable(nullptr) {}

CTFiles::~CTFiles() = default;

bool CTFiles::LoadRow()
{
    return loadCurrentRow([this] {
        const CppSQLite3Query& q = *m_query;
        idFile = q.ColumnInt(0);
        Path = q.ColumnText(1);
        Name = q.ColumnText(2);
        findData.nFileSizeHigh = half(q, 3);
        findData.nFileSizeLow = half(q, 4);
        // FileTimeFromHalves takes the high half first: columns 5, 7, 9 and 17 are the high parts
        // and 6, 8, 10 and 18 the low ones.
        findData.ftCreationTime = FileTimeFromHalves(half(q, 5), half(q, 6));
        findData.ftLastWriteTime = FileTimeFromHalves(half(q, 7), half(q, 8));
        findData.ftLastAccessTime = FileTimeFromHalves(half(q, 9), half(q, 10));
        findData.dwFileAttributes = half(q, 11);
        Title = q.ColumnText(12);
        Subject = q.ColumnText(13);
        Author = q.ColumnText(14);
        Category = q.ColumnText(15);
        Comments = q.ColumnText(16);
        addedTime = FileTimeFromHalves(half(q, 17), half(q, 18));
        flags = half(q, 19);
        extensionId = q.ColumnInt(20);
    });
}

bool CTFiles::SelectByID(int id)
{
    return SelectRow(FormatSql("select * from Files where idFile = %d", {id}));
}

int CTFiles::FindIDByPath(const QString& path)
{
    if (!m_database)
        return -1;
    try {
        // Exact: on Linux "A.pdf" and "a.pdf" are two files.
        CppSQLite3Query query = LibraryConnection(*m_database)
                                    .Cached(QStringLiteral("select idFile from Files where Path = ?"))
                                    .bind(1, path)
                                    .Query();
        // No matching row gives -1, the same answer as a database error, so callers cannot tell
        // the two apart.
        if (query.Eof())
            return -1;
        return query.ColumnInt(0);
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

int CTFiles::GetNextFileID()
{
    if (!m_database)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QStringLiteral("Database not open"));
    // sqlite_sequence keeps the highest id an AUTOINCREMENT table ever gave, even after that row
    // is deleted; before the first insert it has no Files row, hence 1.
    CppSQLite3Query query = LibraryConnection(*m_database)
                                .Cached(QStringLiteral("select seq from sqlite_sequence where name='Files'"))
                                .Query();
    if (query.Eof())
        return 1;
    return query.ColumnInt(0) + 1;
}

int CTFiles::Insert()
{
    if (!m_database)
        return -1;
    try {
        const WIN32_FIND_DATAW& f = findData;
        // After the NULL id come 24 placeholders, filled in the order of the loops below: 2 texts,
        // 9 numbers, 5 texts, 4 numbers and 4 time-stamp texts. index runs from 1 to 24 and must
        // match that count.
        CppSQLite3Statement insert =
            LibraryConnection(*m_database)
                .Cached(QStringLiteral("insert into Files values (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                       "?, ?)"));
        int index = 0;
        for (const QString& text : {Path, Name})
            insert.bind(++index, text);
        // Each unsigned 32-bit number is widened to qint64 before binding, so values of 2^31 and
        // above are stored as positive numbers.
        for (quint32 number : {f.nFileSizeHigh, f.nFileSizeLow, f.ftCreationTime.dwHighDateTime,
                               f.ftCreationTime.dwLowDateTime, f.ftLastWriteTime.dwHighDateTime,
                               f.ftLastWriteTime.dwLowDateTime, f.ftLastAccessTime.dwHighDateTime,
                               f.ftLastAccessTime.dwLowDateTime, f.dwFileAttributes})
            insert.bind(++index, qint64(number));
        for (const QString& text : {Title, Subject, Author, Category, Comments})
            insert.bind(++index, text);
        for (quint32 number :
             {addedTime.dwHighDateTime, addedTime.dwLowDateTime, flags, quint32(extensionId)})
            insert.bind(++index, qint64(number));
        for (const FILETIME& time : {f.ftCreationTime, f.ftLastWriteTime, f.ftLastAccessTime, addedTime})
            insert.bind(++index, FileTimeStampText(time));
        if (insert.Execute() != 0)
            return -1;
        // The id of this very insert, whatever another process inserts at the same time.
        return int(m_database->db().lastInsertRowId());
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

bool CTFiles::Update()
{
    return ExecuteStatement(m_database, [&] {
        // The values follow the placeholders: Path, the 17 shared values, the four time stamps,
        // then idFile for the where clause, 23 in all.
        std::vector<SqlValue> values{Path};
        appendRecordValues(values);
        appendTimeStamps(values);
        values.push_back(quint32(idFile));
        return BoundSql(
            QStringLiteral("update Files set Path = ?, SizeHi = ?, SizeLo = ?, CreatedHi = ?, CreatedLo = ?, "
                           "ModifiedHi = ?, ModifiedLo = ?, AccessedHi = ?, AccessedLo = ?, Attributes = ?, "
                           "Title = ?, Subject = ?, Author = ?, Category = ?, Comments = ?, AddedHi  = ?, "
                           "AddedLo = ?, TarnFlags = ?, Created_TmStmp = ?, Modified_TmStmp = ?, "
                           "Accessed_TmStmp = ?, Added_TmStmp = ? where idFile = ?;"),
            std::move(values));
    });
}

void CTFiles::appendRecordValues(std::vector<SqlValue>& values) const
{
    const WIN32_FIND_DATAW& f = findData;
    // 17 values: nine numbers from the find data, the five texts, the two halves of addedTime, and
    // flags.
    values.insert(values.end(),
                  {f.nFileSizeHigh, f.nFileSizeLow, f.ftCreationTime.dwHighDateTime,
                   f.ftCreationTime.dwLowDateTime, f.ftLastWriteTime.dwHighDateTime,
                   f.ftLastWriteTime.dwLowDateTime, f.ftLastAccessTime.dwHighDateTime,
                   f.ftLastAccessTime.dwLowDateTime, f.dwFileAttributes, Title, Subject, Author, Category,
                   Comments, addedTime.dwHighDateTime, addedTime.dwLowDateTime, flags});
}

void CTFiles::appendTimeStamps(std::vector<SqlValue>& values) const
{
    values.insert(values.end(),
                  {FileTimeStampText(findData.ftCreationTime), FileTimeStampText(findData.ftLastWriteTime),
                   FileTimeStampText(findData.ftLastAccessTime), FileTimeStampText(addedTime)});
}

bool CTFiles::SetFlags(quint32 newFlags)
{
    return ExecuteStatement(m_database, [&] {
        // idFile selects the row, so the record must be loaded or have its id set before the call.
        return FormatSql("update Files set TarnFlags = %u where idFile = %u;", {newFlags, quint32(idFile)});
    });
}

bool CTFiles::UpdatePath(const QString& newPath, const QString& oldPath)
{
    if (!m_database)
        return false;
    try {
        // Execute answers a result code, and 0 means the statement ran, also when no row had
        // oldPath.
        return LibraryConnection(*m_database)
                   .Prepare(QStringLiteral("update Files set Path = ? where Path = ?;"))
                   .bind(1, newPath)
                   .bind(2, oldPath)
                   .Execute() == 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool CTFiles::PrefixAllPaths(const QString& prefix, bool relativeOnly)
{
    return ExecuteStatement(m_database, [&] {
        // || is SQL concatenation: prefix "/data/" and Path "docs/a.pdf" give "/data/docs/a.pdf".
        // With relativeOnly, "/home/a.pdf" is left as it is, while an empty Path, whose first
        // character is '' rather than '/', still gets the prefix.
        return relativeOnly
                   ? BoundSql(
                         QStringLiteral("update Files set Path = ?||Path where substr(Path, 1, 1) <> '/';"),
                         {prefix})
                   : BoundSql(QStringLiteral("update Files set Path = ?||Path;"), {prefix});
    });
}

bool CTFiles::DeleteByID(int id)
{
    // A file must not stay behind without the links it had.
    return ExecuteInTransaction(m_database, [&] {
        // && stops at the first failed statement, and the false result makes the transaction keep
        // none of them; the links are deleted before the row they point to.
        return execute(FormatSql("delete from Collections_has_Files where Files_idFile = %d", {id})) &&
               execute(FormatSql("delete from Files_has_Tags where Files_idFile = %d", {id})) &&
               execute(FormatSql("delete from Files where idFile = %d", {id})) &&
               execute(FormatSql("delete from AddedFiles where FileID = %d", {id}));
    });
}

bool CTFiles::RefreshFromDisk(const DocumentInfoReader& readDocumentInfo)
{
    // With nothing loaded there is nothing to compare: true, without touching the disk or the
    // database.
    if (!m_rowLoaded)
        return true;
    WIN32_FIND_DATAW disk;
    if (ReadFindData(Path, disk)) {
        // Only these two times decide; a change of size or of last-access time alone reloads
        // neither the find data nor the properties.
        if (!(disk.ftLastWriteTime == findData.ftLastWriteTime) ||
            !(disk.ftCreationTime == findData.ftCreationTime)) {
            findData = disk;
            // The inverted default DocumentFields marks the properties to be read again before
            // readDocumentInfo runs.
            fill = DocumentFields().inverted();
            if (readDocumentInfo)
                readDocumentInfo(*this);
        }
        // The record follows too, or a later Update would store the old flag again.
        if ((flags & MissingOnDisk) && SetFlags(0))
            flags = 0;
    } else if (!(flags & MissingOnDisk) && SetFlags(MissingOnDisk)) {
        // The member takes the new value only once it was stored, so a failed SetFlags is tried
        // again on the next refresh. Both branches replace the whole flags value, not just the one
        // bit.
        flags = MissingOnDisk;
    }
    return true;
}

bool CTFiles::execute(const QString& sql)
{
    if (!m_database)
        return false;
    // A busy database answers with a result code, not an exception: the statement was not done.
    return LibraryConnection(*m_database).Execute(sql) == 0;
}
