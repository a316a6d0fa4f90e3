#pragma once

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/query/BoundSql.h"
#include "store/sql/CppSQLite3Query.h"

#include <QHash>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

struct sqlite3;
class CppSQLite3DB;

// A statement whose values are bound to its "?" placeholders by index (from 1), so a text reaches
// SQL only as a value and is never read as SQL. Runs like the connection's own calls, including
// the bounded preparing again after a schema change by another connection.
class CppSQLite3Statement
{
public:
    CppSQLite3Statement(CppSQLite3DB& database, const QString& sql);
    // The piece's text with its values bound from index 1 on.
    CppSQLite3Statement(CppSQLite3DB& database, const BoundSql& sql);

    CppSQLite3Statement& bind(int index, const QString& text);
    CppSQLite3Statement& bind(int index, int value);
    CppSQLite3Statement& bind(int index, qint64 value);

    // As CppSQLite3DB::Execute, Query and QueryInt.
    int Execute();
    CppSQLite3Query Query();
    int QueryInt();

private:
    friend class CppSQLite3DB;
    using Value = std::variant<std::monostate, qint64, QString>;
    Value& slot(int index);

    CppSQLite3DB& m_database;
    QString m_sql;
    std::vector<Value> m_values;
    bool m_cached = false;
};

// One SQLite connection. All SQL text and all text results are UTF-16. CLibraryDatabase opens and
// closes it and sets its busy time-out.
class CppSQLite3DB
{
public:
    // How many times a statement is prepared again after another connection changed the schema.
    static constexpr int kSchemaRetries = 5;

    CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    // Closes an open connection; a failing close is ignored.
    virtual ~CppSQLite3DB();

    // sqlite3_open16 on the path (a new file gets the UTF-16le encoding), then the busy time-out.
    // Raises on failure and leaves the object closed.
    void open(const QString& path);
    // A connection that never writes the file nor leaves anything beside it: read-only, and
    // immutable for a WAL file whose "-wal" is not there (no shared-memory file is made). Raises
    // like open.
    void openReadOnly(const QString& path);
    // The first size bytes of the database file as they lie on disk, read through the
    // connection's own descriptor (a descriptor of our own would drop the process's locks on the
    // file when closed). Empty when closed or when the file is shorter.
    QByteArray fileHeader(int size) const;
    // Raises (close result, error text) when the close fails; the connection then stays open.
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Makes the statement running on this connection stop with SQLITE_INTERRUPT; callable from any
    // thread while the connection is open.
    void interrupt();

    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }

    // Runs one statement that returns no rows. Result: the finalize result, 0 on success; a busy
    // database therefore comes back as 5 without an exception. Prepare errors and statement errors
    // raise; a schema change by another connection prepares the statement again (bounded).
    int Execute(const QString& sql);
    // Runs a statement and positions the result on its first row (or at its end).
    CppSQLite3Query Query(const QString& sql);
    // The first column of the first row read as a decimal integer; raises "Invalid scalar query"
    // when there is no row or no column.
    int QueryInt(const QString& sql);

    // A bound statement whose Execute and Query prepare its text once per connection and run the
    // kept statement again (reset, values bound anew) on later calls; for statements run once per
    // file. A query borrows the kept statement until it ends; while it is lent, another run of the
    // same text gets a statement of its own. The kept statements are finalized when the connection
    // closes (one still lent by the query that has it).
    CppSQLite3Statement Cached(const QString& sql);

    sqlite3* handle() const { return m_db; }
    // The connection's current error text (empty when closed).
    QString errorText() const;
    qint64 lastInsertRowId() const;
    int changes() const;

private:
    friend class CppSQLite3Statement;
    void checkOpen() const;
    struct sqlite3_stmt* prepare(const QString& sql, const CppSQLite3Statement* values = nullptr);
    int execute(const QString& sql, const CppSQLite3Statement* values);
    CppSQLite3Query query(const QString& sql, const CppSQLite3Statement* values);
    static int scalar(CppSQLite3Query query);
    sqlite3_stmt* prepareText(const QString& sql);
    // keepTexts: the texts stay in values for as long as the statement runs with them.
    void bindValues(sqlite3_stmt* statement, const CppSQLite3Statement& values, bool keepTexts = false);
    // The kept statement of the text, reset and bound to the values; null when it is lent out.
    struct sqlite3_stmt* kept(const CppSQLite3Statement& values, bool forQuery);
    int executeCached(const CppSQLite3Statement& values);
    CppSQLite3Query queryCached(const CppSQLite3Statement& values);
    void finalizeCached();

    sqlite3* m_db = nullptr;
    HeldDatabaseFile m_held;
    QHash<QString, std::shared_ptr<CppSQLite3KeptStatement>> m_cached;
    int m_busyTimeout = 60000;
};

// Leading white space, an optional sign, then digits; no digits gives 0.
int ParseLeadingInt(const QString& text);
