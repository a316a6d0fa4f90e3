#pragma once

#include <QString>

#include <functional>

class CIDData;
class CLibraryDatabase;

// Small walks shared by the table classes. The statement is built inside the guard, so that
// every database error ends up in the result.

// Runs one statement; false on a database error, also one reported by the result code (busy).
bool ExecuteStatement(CLibraryDatabase* database, const std::function<QString()>& sql);
// Appends column 0 (as id) and column 1 (as name) of every row to the record, which is not emptied
// first; false on a database error (rows appended before it stay).
bool AppendIdNameRows(CLibraryDatabase* database, const std::function<QString()>& sql, CIDData& record);
