#pragma once

class CppSQLite3DB;

// A write transaction for the life of the object: BEGIN IMMEDIATE on a connection in autocommit
// mode, a savepoint inside a transaction that is already open. Rolled back unless committed.
class SqlTransaction
{
public:
    explicit SqlTransaction(CppSQLite3DB& db);
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction();

    // False when the transaction could not be started (read-only file, busy after the time-out).
    bool active() const { return m_active; }
    // True when the work is stored (or, with no transaction, was run statement by statement).
    bool commit();
    void rollback();
    // The SQLite result code of a commit that failed (SQLITE_FULL for a full disk), else 0.
    int commitError() const { return m_commitError; }

private:
    CppSQLite3DB& m_db;
    bool m_active = false;
    bool m_nested = false;
    int m_commitError = 0;
};
