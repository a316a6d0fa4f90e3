#include "WatchDatabase.h"

#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlText.h"

#include <QFileInfo>

#include <sqlite3.h>

bool WatchDatabase::OpenWatchDatabase(const QString& path)
{
    m_database.setPath(path);
    if (!m_database.OpenConnection(path))
        return false;
    CreateLibrarysTable();
    return true;
}

void WatchDatabase::CreateLibrarysTable()
{
    try {
        m_database.Execute(
            QStringLiteral("CREATE TABLE librarys (id INTEGER PRIMARY KEY AUTOINCREMENT, Lib VARCHAR "
                           "NULL ,Mode INTEGER ,State INTEGER );"));
    } catch (const CppSQLite3Exception&) {
        // The table is there from an earlier run.
    }
}

namespace {

// A statement that did not run (busy after the time-out, locked, read-only) raises like an error,
// so no caller takes it for done.
void executed(CLibraryDatabase& database, const QString& sql)
{
    const int result = database.Execute(sql);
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
    const QString lib = EscapeQuotes(path);
    try {
        bool found = false;
        {
            CppSQLite3Query row =
                m_database.Query(QStringLiteral("select * from librarys where Lib='%1';").arg(lib));
            found = !row.Eof();
        }
        if (!found) {
            const int id = m_database.QueryInt(QStringLiteral("select max(id) from librarys;")) + 1;
            executed(m_database,
                     QStringLiteral("insert into librarys values(%1,'%2',%3,%4);")
                         .arg(QString::number(id), lib, QString::number(mode), QString::number(state)));
        } else {
            executed(m_database, QStringLiteral("update librarys set Mode=%1 , State=%2 where Lib='%3';")
                                     .arg(QString::number(mode), QString::number(state), lib));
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
    CppSQLite3Query row = m_database.Query(QStringLiteral("select * from librarys where State=1"));
    for (; !row.Eof(); row.NextRow()) {
        const QString lib = row.ColumnText(1);
        // A library deleted since it was reported would only fail to open in the main program.
        if (!lib.isEmpty() && QFileInfo(lib).isFile())
            paths.append(lib);
    }
    return paths;
}

QList<WatchedLibrary> WatchDatabase::AllLibraries()
{
    QList<WatchedLibrary> libraries;
    CppSQLite3Query row = m_database.Query(QStringLiteral("select * from librarys"));
    for (; !row.Eof(); row.NextRow())
        libraries.append({row.ColumnText(1), row.ColumnInt(2), row.ColumnInt(3)});
    return libraries;
}

void WatchDatabase::RemoveLibrary(const QString& path)
{
    executed(m_database, QStringLiteral("delete from librarys where lib='%1'").arg(EscapeQuotes(path)));
}

namespace {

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
