/*
 * Remembers, for one intake run, which source file names were imported before and with what
 * creation time, from the AddedFiles table. catchUp reads only rows with ids above m_lastId, so
 * the table is read once and then incrementally. While the write lock is held and one catch-up has
 * run, no more reads happen. importedBefore checks each matching record against Files and deletes
 * AddedFiles rows whose library file is gone.
 */
#include "store/tables/KnownSources.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"

KnownSources::KnownSources(CLibraryDatabase& database) : m_database(database) {}

void KnownSources::catchUp()
{
    CppSQLite3Query query =
        LibraryConnection(m_database)
            .Query(
                QStringLiteral("select idAddedFile, FileID, FileName, CreatedLo, CreatedHi from AddedFiles "
                               "where idAddedFile > %1 order by idAddedFile")
                    .arg(m_lastId));
    for (; !query.Eof(); query.NextRow()) {
        // m_lastId follows the ordered ids, so the next catch-up starts after the last row seen.
        m_lastId = query.ColumnInt(0);
        const FILETIME created =
            FileTimeFromHalves(quint32(query.ColumnInt64(4)), quint32(query.ColumnInt64(3)));
        m_records[query.ColumnText(2)].append({query.ColumnInt(1), created});
    }
}

void KnownSources::setWriteLocked(bool locked)
{
    m_locked = locked;
    // Any change of the lock state makes the next query read the table once more.
    m_caughtUp = false;
}

void KnownSources::added(const QString& source, int fileId, const FILETIME& created)
{
    m_records[source].append({fileId, created});
}

void KnownSources::catchUpWhenDue()
{
    if (!m_locked || !m_caughtUp) {
        catchUp();
        m_caughtUp = true;
    }
}

bool KnownSources::hasRecordsOf(const QString& source)
{
    catchUpWhenDue();
    auto found = m_records.constFind(source);
    return found != m_records.constEnd() && !found.value().isEmpty();
}

bool KnownSources::importedBefore(const QString& source, const FILETIME& created)
{
    catchUpWhenDue();
    auto found = m_records.find(source);
    if (found == m_records.end())
        return false;
    QList<Record>& records = found.value();
    // i moves on only past records with another creation time; after a removal the next record
    // takes index i.
    for (qsizetype i = 0; i < records.size();) {
        if (!(records[i].created == created)) {
            ++i;
            continue;
        }
        const int fileId = records[i].fileId;
        CppSQLite3Query row = LibraryConnection(m_database)
                                  .Cached(QStringLiteral("select idFile from Files where idFile = ?"))
                                  .bind(1, fileId)
                                  .Query();
        if (!row.Eof())
            return true;
        // Finalized first so the query no longer holds its statement while the delete runs.
        row.Finalize();
        // The library file was deleted since: forget the stale record and import again.
        LibraryConnection(m_database)
            .Execute(QStringLiteral("delete from AddedFiles where FileID = %1").arg(fileId));
        records.removeAt(i);
    }
    return false;
}

int ImportedFileId(CLibraryDatabase& database, const QString& source, const QList<int>& ids)
{
    // Newest FileID first, so the highest id that is also in ids wins; -1 when none is, or on a
    // database error.
    try {
        CppSQLite3Query row =
            LibraryConnection(database)
                .Prepare(
                    QStringLiteral("select FileID from AddedFiles where FileName = ? order by FileID desc"))
                .bind(1, source)
                .Query();
        for (; !row.Eof(); row.NextRow()) {
            if (ids.contains(row.ColumnInt(0)))
                return row.ColumnInt(0);
        }
    } catch (const CppSQLite3Exception&) {
    }
    return -1;
}
