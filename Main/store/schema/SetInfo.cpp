/*
 * Reads and writes named values in a library's Setinfo table, with the name and value reaching SQL
 * only as bound parameters. ReadLibrarySetting wraps the raising read and turns a database error
 * into -1.
 */
#include "store/schema/SetInfo.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"

int GetLibrarySetting(CLibraryDatabase& database, const QString& name, QString& value)
{
    CppSQLite3Query query = LibraryConnection(database).Query(
        BoundSql(QStringLiteral("select Value from Setinfo where InfoName = ?;"), {name}));
    if (query.Eof())
        return 0;
    value = query.ColumnText(0);
    return 1;
}

int ReadLibrarySetting(CLibraryDatabase& database, const QString& name, QString& value)
{
    try {
        return GetLibrarySetting(database, name, value);
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

int SetLibrarySetting(CLibraryDatabase& database, const QString& name, const QString& value)
{
    // Only an update: a name without a row changes nothing, adds no row and still gives 1.
    LibraryConnection(database).Execute(
        BoundSql(QStringLiteral("update Setinfo set Value = ? where InfoName = ?;"), {value, name}));
    return 1;
}
