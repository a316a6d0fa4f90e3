#pragma once

#include "store/query/BoundSql.h"

#include <QString>

#include <QList>

#include <functional>

class CIDData;
class CLibraryDatabase;

// Small walks shared by the table classes. The statement is built inside the guard, so that
// every database error ends up in the result.

// Runs one statement; false on a database error, also one reported by the result code (busy).
bool ExecuteStatement(CLibraryDatabase* database, const std::function<BoundSql()>& sql);
// Runs work; a database error it raises ends it, and its text comes back in why. False then.
bool RunCatchingDatabaseErrors(const std::function<void()>& work, QString& why);
// Column 0 of the statement's first row as a decimal integer; fallback when there is no row or on a
// database error.
int QueryIntOr(CLibraryDatabase* database, const std::function<BoundSql()>& sql, int fallback);
// Appends column 0 (as id) and column 1 (as name) of every row to the record, which is not emptied
// first; false on a database error (rows appended before it stay).
bool AppendIdNameRows(CLibraryDatabase* database, const std::function<BoundSql()>& sql, CIDData& record);
// The same for a statement whose one "%s" is the condition that column is one of ids; false
// without ids.
bool AppendIdNameRowsOfIds(CLibraryDatabase* database, const char* format, const QString& column,
                           const QList<int>& ids, CIDData& record);
// Runs steps inside one transaction and commits when they all succeed; false when there is no
// database, the transaction cannot start, a step fails or raises, or the commit fails (then nothing
// of the steps stays).
bool ExecuteInTransaction(CLibraryDatabase* database, const std::function<bool()>& steps);
// The same for a save that may hand out a new row id (largest id plus 1, ours alone inside the
// transaction): when nothing was stored, id goes back to what it was, so a new row stays new.
bool ExecuteInTransactionKeepingId(CLibraryDatabase* database, int& id, const std::function<bool()>& steps);
