#include "StoreTestSql.h"

#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"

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
    for (CppSQLite3Query query = CppSQLite3Statement(database.db(), sql).Query(); !query.Eof();
         query.NextRow())
        values << query.ColumnInt(0);
    return values;
}

qint64 LastInsertRowId(CLibraryDatabase& database)
{
    return database.db().lastInsertRowId();
}

} // namespace StoreTest
