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

qint64 LastInsertRowId(CLibraryDatabase& database)
{
    return database.db().lastInsertRowId();
}

} // namespace StoreTest
