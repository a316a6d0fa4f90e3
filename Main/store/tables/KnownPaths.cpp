#include "store/tables/KnownPaths.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"

KnownPaths::KnownPaths(CLibraryDatabase& database) : m_database(database) {}

void KnownPaths::catchUp()
{
    CppSQLite3Query query =
        LibraryConnection(m_database)
            .Query(QStringLiteral("select idFile, Path from Files where idFile > %1 order by idFile")
                       .arg(m_lastId));
    for (; !query.Eof(); query.NextRow()) {
        const int id = query.ColumnInt(0);
        // The first row of a path is the one the exact lookup finds.
        if (!m_ids.contains(query.ColumnText(1)))
            m_ids.insert(query.ColumnText(1), id);
        m_lastId = id;
    }
}

void KnownPaths::setWriteLocked(bool locked)
{
    m_locked = locked;
    m_caughtUp = false;
}

void KnownPaths::added(const QString& path, int id)
{
    if (!m_ids.contains(path))
        m_ids.insert(path, id);
    // Rows of other programs below this id were read before the lock was taken.
    if (m_locked && m_caughtUp && id > m_lastId)
        m_lastId = id;
}

CppSQLite3Query KnownPaths::byPath(const QString& path)
{
    return LibraryConnection(m_database)
        .Cached(QStringLiteral("select idFile from Files where Path = ? order by idFile"))
        .bind(1, path)
        .Query();
}

int KnownPaths::find(const QString& path)
{
    // A run of one file asks about one path: the table's own search is cheaper than reading it all.
    if (m_lastId == 0 && m_ids.isEmpty() && (m_firstPath.isNull() || m_firstPath == path)) {
        m_firstPath = path;
        CppSQLite3Query query = byPath(path);
        return query.Eof() ? -1 : query.ColumnInt(0);
    }
    if (!m_locked || !m_caughtUp) {
        catchUp();
        m_caughtUp = true;
    }
    const auto hit = m_ids.constFind(path);
    if (hit == m_ids.constEnd())
        return -1;
    {
        CppSQLite3Query row =
            LibraryConnection(m_database)
                .Cached(QStringLiteral("select idFile from Files where idFile = ? and Path = ?"))
                .bind(1, hit.value())
                .bind(2, path)
                .Query();
        if (!row.Eof())
            return hit.value();
    }
    // Deleted meanwhile: look the path up afresh.
    m_ids.erase(hit);
    CppSQLite3Query again = byPath(path);
    if (again.Eof())
        return -1;
    m_ids.insert(path, again.ColumnInt(0));
    return again.ColumnInt(0);
}

QStringList PathsWithoutRows(CLibraryDatabase& database, const QStringList& paths)
{
    KnownPaths rows(database);
    QStringList without;
    for (const QString& path : paths) {
        try {
            if (rows.find(path) <= 0)
                without << path;
        } catch (const CppSQLite3Exception&) {
        }
    }
    return without;
}
