/*
 * Thin test helpers that run a BoundSql on a library's connection through the CppSQLite3 wrapper,
 * building one statement object per call. A last hook ties the connection's SQLite progress
 * handler to a semaphore, so a test can learn that a statement is in the middle of its steps.
 */
#include "StoreTestSql.h"

#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"

#include <QSemaphore>

#include <sqlite3.h>

namespace StoreTest {

int Execute(CLibraryDatabase& database, const BoundSql& sql)
{
    return CppSQLite3Statement(database.db(), sql).Execute();
}

int QueryInt(CLibraryDatabase& database, const BoundSql& sql)
{
    return CppSQLite3Statement(database.db(), sql).QueryInt();
}

QList<int> QueryInts(CLibraryDatabase& database, const BoundSql& sql)
{
    QList<int> values;
    // The Query is taken from a temporary statement and then stepped row by row until Eof; only
    // column 0 is read.
    for (CppSQLite3Query query = CppSQLite3Statement(database.db(), sql).Query(); !query.Eof();
         query.NextRow())
        values << query.ColumnInt(0);
    return values;
}

qint64 LastInsertRowId(CLibraryDatabase& database)
{
    return database.db().lastInsertRowId();
}

void SignalWhileStepping(CLibraryDatabase& database, QSemaphore* stepping)
{
    const auto release = [](void* semaphore) {
        static_cast<QSemaphore*>(semaphore)->release();
        return 0;
    };
    // SQLite calls the handler about every 1000 virtual machine steps, and a count of 0 with a
    // null handler removes it. The unary plus turns the captureless lambda into the plain function
    // pointer the C API takes. Returning 0 lets the statement go on.
    sqlite3_progress_handler(database.db().handle(), stepping ? 1000 : 0, stepping ? +release : nullptr,
                             stepping);
}

} // namespace StoreTest
