#pragma once

#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A statement kept prepared by its connection. While a query reads it, it is lent to that query
// alone; when the connection closes meanwhile, the query finalizes it instead of handing it back.
struct CppSQLite3KeptStatement
{
    sqlite3_stmt* statement = nullptr;
    bool lent = false;
    bool dropped = false;
};

// One prepared statement positioned on its current row. Queries are moved, never shared, so that
// exactly one object finalizes each statement.
class CppSQLite3Query
{
public:
    CppSQLite3Query();
    // Takes over a prepared statement; atEnd tells whether its first step returned SQLITE_DONE.
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd, bool ownsStatement = true);
    // Borrows a kept statement, which is reset and handed back instead of finalized.
    CppSQLite3Query(sqlite3* db, std::shared_ptr<CppSQLite3KeptStatement> kept, bool atEnd);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    // Finalizes this query's own statement (errors ignored), then takes over the other's.
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    bool Eof() const { return m_eof; }
    int ColumnCount() const { return m_columnCount; }
    bool HasStatement() const { return m_statement != nullptr; }

    // Text of a column of the current row; NULL reads as empty text. Raises "Null Virtual Machine
    // pointer" without a statement and "Invalid field index requested" for a column out of range.
    QString ColumnText(int column = 0) const;
    // The same without a copy: valid until the next step, and read as SQLite holds it (UTF-16).
    QStringView ColumnTextView(int column) const;
    // 32-bit value of a column; NULL reads as 0. Same checks as ColumnText.
    int ColumnInt(int column) const;
    qint64 ColumnInt64(int column) const;
    bool ColumnIsNull(int column) const;
    QString ColumnName(int column) const;

    // Steps to the next row: sets Eof on SQLITE_DONE (and stays there); any result other than a row or the
    // end finalizes the statement and raises with the finalize result and the connection's text.
    void NextRow();
    // Finalizes the statement now (a kept one is handed back); the query is left without one.
    void Finalize();

    sqlite3* connection() const { return m_db; }
    sqlite3_stmt* statement() const { return m_statement; }

private:
    void checkColumn(int column) const;
    void release() noexcept;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_eof = true;
    int m_columnCount = 0;
    bool m_ownsStatement = false;
    std::shared_ptr<CppSQLite3KeptStatement> m_kept;
};
