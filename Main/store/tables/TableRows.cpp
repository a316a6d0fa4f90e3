/*
 * Wraps single statements, queries and transactions so that a null database or a thrown
 * CppSQLite3Exception becomes a false or fallback result instead of escaping. Each helper checks
 * the database first and then calls the statement-building callable inside its try block.
 */
#include "store/tables/TableRows.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/IDListSql.h"
#include "store/sql/SqlFormat.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/IDData.h"

bool ExecuteStatement(CLibraryDatabase* database, const std::function<BoundSql()>& sql)
{
    if (!database)
        return false;
    try {
        return LibraryConnection(*database).Execute(sql()) == 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool RunCatchingDatabaseErrors(const std::function<void()>& work, QString& why)
{
    try {
        work();
        return true;
    } catch (const CppSQLite3Exception& e) {
        why = e.errorMessage();
        return false;
    }
}

int QueryIntOr(CLibraryDatabase* database, const std::function<BoundSql()>& sql, int fallback)
{
    if (!database)
        return fallback;
    try {
        return LibraryConnection(*database).QueryInt(sql());
    } catch (const CppSQLite3Exception&) {
        return fallback;
    }
}

bool AppendIdNameRows(CLibraryDatabase* database, const std::function<BoundSql()>& sql, CIDData& record)
{
    if (!database)
        return false;
    try {
        for (CppSQLite3Query rows = LibraryConnection(*database).Query(sql()); !rows.Eof(); rows.NextRow())
            record.Add(rows.ColumnInt(0), rows.ColumnText(1));
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool AppendIdNameRowsOfIds(CLibraryDatabase* database, const char* format, const QString& column,
                           const QList<int>& ids, CIDData& record)
{
    // Returning before any query keeps an empty id list from ever being formatted into a
    // condition.
    if (ids.isEmpty())
        return false;
    return AppendIdNameRows(
        database, [&] { return FormatSql(format, {SqlArg::Raw(IdListCondition(column, ids))}); }, record);
}

bool ExecuteInTransaction(CLibraryDatabase* database, const std::function<bool()>& steps)
{
    if (!database)
        return false;
    try {
        SqlTransaction transaction(database->db());
        // The order matters: steps run only once the transaction is active, and commit is tried
        // only after every step answered true.
        return transaction.active() && steps() && transaction.commit();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool ExecuteInTransactionKeepingId(CLibraryDatabase* database, int& id, const std::function<bool()>& steps)
{
    // The id is saved before steps run, because a save such as store assigns the new id inside
    // them.
    const int givenId = id;
    const bool done = ExecuteInTransaction(database, steps);
    if (!done)
        id = givenId;
    return done;
}
