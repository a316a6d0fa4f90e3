/*
 * Both walks return false for a null database. The statement text is built by calling sql inside
 * the try, so a CppSQLite3Exception thrown while building or running it also becomes false.
 */
#include "TableRows.h"

#include "CppSQLite3Exception.h"
#include "IDData.h"
#include "LibraryDatabase.h"

bool ExecuteStatement(CLibraryDatabase* database, const std::function<QString()>& sql)
{
    if (!database)
        return false;
    try {
        return database->Execute(sql()) == 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool AppendIdNameRows(CLibraryDatabase* database, const std::function<QString()>& sql, CIDData& record)
{
    if (!database)
        return false;
    try {
        for (CppSQLite3Query rows = database->Query(sql()); !rows.Eof(); rows.NextRow())
            record.Add(rows.ColumnInt(0), rows.ColumnText(1));
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}
