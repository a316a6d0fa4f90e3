#pragma once

#include "store/query/BoundSql.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Query.h"

// The store's own shorthands for a library's connection, with the piece's values bound to its
// placeholders. Only the store includes this header: the wrapper stays behind its public face.
class LibraryConnection
{
public:
    explicit LibraryConnection(CLibraryDatabase& database) : m_db(database.db()) {}

    int Execute(const BoundSql& sql) { return Prepare(sql).Execute(); }
    CppSQLite3Query Query(const BoundSql& sql) { return Prepare(sql).Query(); }
    int QueryInt(const BoundSql& sql) { return Prepare(sql).QueryInt(); }
    // A statement with "?" placeholders for the values bound to it.
    CppSQLite3Statement Prepare(const BoundSql& sql) { return CppSQLite3Statement(m_db, sql); }
    // The same, kept prepared on the connection for statements run once per file.
    CppSQLite3Statement Cached(const QString& sql) { return m_db.Cached(sql); }

private:
    CppSQLite3DB& m_db;
};
