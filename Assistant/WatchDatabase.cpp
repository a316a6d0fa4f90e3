/*
 * Keeps the librarys table of the watch database: one row per library path with its Mode and
 * State, written by SetLibraryState and read for the open-library list and for the scan reload.
 * The core methods raise CppSQLite3Exception; their overloads with an error string catch it
 * through reported and return false with its message instead.
 */
#include "Assistant/WatchDatabase.h"

#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/CppSQLite3Query.h"

#include <sqlite3.h>

bool WatchDatabase::OpenWatchDatabase(const QString& path)
{
    m_database.setPath(path);
    if (!m_database.OpenConnection(path))
        return false;
    // Tried at every open; once the table exists, the CREATE raises and is ignored.
    CreateLibrarysTable();
    return true;
}

void WatchDatabase::CreateLibrarysTable()
{
    try {
        m_database.db().Execute(
            QStringLiteral("CREATE TABLE librarys (id INTEGER PRIMARY KEY AUTOINCREMENT, Lib VARCHAR "
                           "NULL ,Mode INTEGER ,State INTEGER );"));
    } catch (const CppSQLite3Exception&) {
        // The table is there from an earlier run.
    }
}

namespace {

// A statement that did not run (busy after the time-out, locked, read-only) raises like an error,
// so no caller takes it for done.
void executed(CLibraryDatabase& database, const BoundSql& sql)
{
    // A result other than SQLITE_OK becomes an exception carrying that code, so it reaches the
    // same catch as an SQL error.
    const int result = CppSQLite3Statement(database.db(), sql).Execute();
    if (result != SQLITE_OK)
        throw CppSQLite3Exception(result,
                                  QStringLiteral("watch database statement not run (%1)").arg(result));
}

} // namespace

bool WatchDatabase::SetLibraryState(const QString& path, int mode, int state)
{
    QString error;
    return SetLibraryState(path, mode, state, error);
}

bool WatchDatabase::SetLibraryState(const QString& path, int mode, int state, QString& error)
{
    try {
        bool found = false;
        {
            CppSQLite3Query row =
                CppSQLite3Statement(m_database.db(),
                                    BoundSql(QStringLiteral("select * from librarys where Lib=?;"), {path}))
                    .Query();
            // The block ends the query object before the insert or update runs.
            found = !row.Eof();
        }
        if (!found) {
            // Example: rows with ids 1, 2 and 5 give the new row id 6; the id is chosen here and
            // bound explicitly.
            const int id = m_database.db().QueryInt(QStringLiteral("select max(id) from librarys;")) + 1;
            // Bound in column order: id, Lib, Mode, State.
            executed(m_database, BoundSql(QStringLiteral("insert into librarys values(?,?,?,?);"),
                                          {id, path, mode, state}));
        } else {
            // Every row with this Lib, duplicates included, gets the new Mode and State.
            executed(m_database, BoundSql(QStringLiteral("update librarys set Mode=? , State=? where Lib=?;"),
                                          {mode, state, path}));
        }
        return true;
    } catch (const CppSQLite3Exception& e) {
        error = e.errorMessage();
        return false;
    }
}

QStringList WatchDatabase::OpenLibraries()
{
    QStringList paths;
    // Rows with State 1; column 1 is Lib, the second column of the created table.
    CppSQLite3Query row = m_database.db().Query(QStringLiteral("select * from librarys where State=1"));
    // Also a library whose file is gone: what became of it is for the main program to tell.
    for (; !row.Eof(); row.NextRow())
        paths.append(row.ColumnText(1));
    return paths;
}

QList<WatchedLibrary> WatchDatabase::AllLibraries()
{
    QList<WatchedLibrary> libraries;
    CppSQLite3Query row = m_database.db().Query(QStringLiteral("select * from librarys"));
    for (; !row.Eof(); row.NextRow())
        libraries.append({row.ColumnText(1), row.ColumnInt(2), row.ColumnInt(3)});
    return libraries;
}

void WatchDatabase::RemoveLibrary(const QString& path)
{
    // lib matches the Lib column because SQLite column names ignore case; every row with this path
    // is deleted.
    executed(m_database, BoundSql(QStringLiteral("delete from librarys where lib=?"), {path}));
}

namespace {

// Only CppSQLite3Exception is caught; any other exception reaches the caller.
template <typename Call> bool reported(Call call, QString& error)
{
    try {
        call();
        return true;
    } catch (const CppSQLite3Exception& e) {
        error = e.errorMessage();
        return false;
    }
}

} // namespace

bool WatchDatabase::OpenLibraries(QStringList& paths, QString& error)
{
    // paths is assigned only after the query completes, so on failure it keeps its earlier
    // contents.
    return reported([&] { paths = OpenLibraries(); }, error);
}

bool WatchDatabase::AllLibraries(QList<WatchedLibrary>& libraries, QString& error)
{
    return reported([&] { libraries = AllLibraries(); }, error);
}

bool WatchDatabase::RemoveLibrary(const QString& path, QString& error)
{
    return reported([&] { RemoveLibrary(path); }, error);
}
