/*
 * Wraps one SQLite connection and the statements run on it, with all SQL and text results in
 * UTF-16. A one-off call prepares, binds and steps once. It then hands back either a result code
 * or a CppSQLite3Query positioned on its first row. A schema change by another connection is
 * answered by preparing again, up to kSchemaRetries times. Cached statements are kept per SQL text
 * in m_cached and shared with the query that borrows one. Through the lent and dropped flags, a
 * kept statement is finalized by the connection when it is not lent, or else by that query.
 * CppSQLite3Statement only collects values by index and calls back into the connection to run.
 */
#include "store/sql/CppSQLite3DB.h"

#include "store/query/NameOrder.h"
#include "store/sql/CppSQLite3Exception.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <limits>

namespace {

// Empty when no handle exists. sqlite3_errmsg16 gives text owned by the connection, so it is
// turned into a QString at once, before a later call can replace it.
QString connectionErrorText(sqlite3* db)
{
    if (!db)
        return QString();
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db)));
}

// On failure SQLite may still have made a handle that holds the error text, so the text is taken
// before that handle is closed and the exception raised.
sqlite3* openUri(const QByteArray& uri)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = connectionErrorText(db);
        sqlite3_close(db);
        throw CppSQLite3Exception(rc, text);
    }
    return db;
}

// Reads at offset 0 through the connection's own sqlite3_file methods rather than through the
// pager. A size of zero or less, a missing file pointer or any read that does not return SQLITE_OK
// (a short read included) gives an empty array.
QByteArray readFileHeader(sqlite3* db, int size)
{
    sqlite3_file* file = nullptr;
    if (size <= 0 || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return QByteArray();
    QByteArray bytes(size, '\0');
    if (file->pMethods->xRead(file, bytes.data(), size, 0) != SQLITE_OK)
        return QByteArray();
    return bytes;
}

// SQLite passes each side as a pointer and a length in bytes, in the encoding the callback was
// registered for; the first argument is the unused user data.
int CompareUtf16Names(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    return NameOrder::compareUtf16le(left, leftBytes, right, rightBytes);
}

int CompareUtf8Names(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    return NameOrder::compareUtf8(static_cast<const char*>(left), leftBytes, static_cast<const char*>(right),
                                  rightBytes);
}

// The order of names, for the queries that name it. Libraries keep UTF-16le texts and lower()
// gives UTF-8: each reaches the order as SQLite holds it, never converted or copied for a
// comparison.
void AddNameCollation(sqlite3* db)
{
    sqlite3_create_collation_v2(db, NameOrder::kCollation, SQLITE_UTF16LE, nullptr, CompareUtf16Names,
                                nullptr);
    sqlite3_create_collation_v2(db, NameOrder::kCollation, SQLITE_UTF8, nullptr, CompareUtf8Names, nullptr);
}

} // namespace

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB()
{
    // close_v2: a statement still alive somewhere keeps the connection until it is finalized,
    // instead of leaking it.
    finalizeCached();
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Any earlier connection is closed first, so a failing close raises before anything new is opened.
// Each new handle is recorded in m_held, gets the name collation and gets the stored busy
// time-out.
void CppSQLite3DB::open(const QString& path)
{
    if (m_db)
        close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open16(path.utf16(), &db);
    if (rc != SQLITE_OK) {
        const QString text = connectionErrorText(db);
        sqlite3_close(db);
        throw CppSQLite3Exception(rc, text);
    }
    m_db = db;
    m_held = HeldDatabaseFile(db);
    AddNameCollation(db);
    setBusyTimeout(m_busyTimeout);
}

void CppSQLite3DB::openReadOnly(const QString& path)
{
    if (m_db)
        close();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The absolute path is percent-encoded with '/' kept, so a '?' or '#' in a file name cannot
    // end the URI's path part. For example, "/a/b c.db" becomes "file:/a/b%20c.db?mode=ro".
    const QByteArray uri = "file:" + QFile::encodeName(absolute).toPercentEncoding("/") + "?mode=ro";
    sqlite3* db = openUri(uri);
    // Bytes 18 and 19 are 2 in a WAL file's header. Closing this first connection is safe: SQLite
    // keeps the descriptor while other connections of the process hold locks on the file.
    const QByteArray header = readFileHeader(db, 20);
    const bool wal = header.size() == 20 && header[18] == 2 && header[19] == 2;
    // A rollback-journal file, or a WAL file whose "-wal" exists, keeps the plain read-only
    // connection. Only a WAL file without one is reopened as immutable.
    if (wal && !QFileInfo::exists(absolute + QStringLiteral("-wal"))) {
        sqlite3_close(db);
        // With immutable=1, SQLite takes no locks and treats the file as unchanging for the life
        // of the connection.
        db = openUri(uri + "&immutable=1");
    }
    m_db = db;
    m_held = HeldDatabaseFile(db);
    AddNameCollation(db);
    setBusyTimeout(m_busyTimeout);
}

QByteArray CppSQLite3DB::fileHeader(int size) const
{
    return m_db ? readFileHeader(m_db, size) : QByteArray();
}

void CppSQLite3DB::interrupt()
{
    if (m_db)
        sqlite3_interrupt(m_db);
}

// The cached statements are finalized before the close is tried. If the close still fails, m_db
// stays set, so isOpen stays true and close can be called again.
void CppSQLite3DB::close()
{
    if (!m_db)
        return;
    finalizeCached();
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, connectionErrorText(m_db));
    m_db = nullptr;
    m_held.release();
}

// The value is stored even while closed, so open and openReadOnly apply it to the next connection
// they make.
void CppSQLite3DB::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

QString CppSQLite3DB::errorText() const
{
    return connectionErrorText(m_db);
}

// Gives 0 when closed instead of raising, as changes does.
qint64 CppSQLite3DB::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int CppSQLite3DB::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

// execute, query and kept call this before touching m_db. The kWrapperError code marks the failure
// as the wrapper's own rather than SQLite's.
void CppSQLite3DB::checkOpen() const
{
    if (!m_db)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QStringLiteral("Database not open"));
}

// This is the legacy prepare, so statement errors come out of the step as SQLITE_ERROR and the
// finalize gives the specific code. A text of only white space or comments gives a null statement
// with SQLITE_OK. Text after the first statement is ignored.
sqlite3_stmt* CppSQLite3DB::prepareText(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare16(m_db, sql.utf16(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw CppSQLite3Exception(rc, connectionErrorText(m_db));
    }
    return statement;
}

void CppSQLite3DB::bindValues(sqlite3_stmt* statement, const CppSQLite3Statement& values, bool keepTexts)
{
    // Texts that outlive the step need not be copied.
    const auto textLife = keepTexts ? SQLITE_STATIC : SQLITE_TRANSIENT;
    // Slot i binds to placeholder i + 1. A monostate slot (an index skipped while binding) binds
    // nothing here and keeps whatever the statement already holds. Texts go in as UTF-16 with a
    // byte length of twice the QChar count, so "abc" binds 6 bytes.
    for (std::size_t i = 0; i < values.m_values.size(); ++i) {
        const CppSQLite3Statement::Value& value = values.m_values[i];
        const int index = int(i) + 1;
        int bound = SQLITE_OK;
        if (const qint64* number = std::get_if<qint64>(&value))
            bound = sqlite3_bind_int64(statement, index, *number);
        else if (const QString* text = std::get_if<QString>(&value))
            bound = sqlite3_bind_text16(statement, index, text->utf16(), int(text->size() * 2), textLife);
        // A failing bind, such as an index past the statement's placeholder count, raises with the
        // connection's text.
        if (bound != SQLITE_OK)
            throw CppSQLite3Exception(bound, connectionErrorText(m_db));
    }
}

sqlite3_stmt* CppSQLite3DB::prepare(const QString& sql, const CppSQLite3Statement* values)
{
    sqlite3_stmt* statement = prepareText(sql);
    if (!values || !statement)
        return statement;
    // The fresh statement is finalized before the exception goes on, so a bind failure leaves no
    // prepared statement behind.
    try {
        bindValues(statement, *values);
    } catch (const CppSQLite3Exception&) {
        sqlite3_finalize(statement);
        throw;
    }
    return statement;
}

// Only the flag is set here; nothing is prepared until the statement's first Execute or Query.
CppSQLite3Statement CppSQLite3DB::Cached(const QString& sql)
{
    CppSQLite3Statement statement(*this, sql);
    statement.m_cached = true;
    return statement;
}

sqlite3_stmt* CppSQLite3DB::kept(const CppSQLite3Statement& values, bool forQuery)
{
    checkOpen();
    // operator[] inserts an empty entry for a new text. That entry is removed again when preparing
    // fails or gives no statement, so the next call tries afresh instead of finding a null entry.
    std::shared_ptr<CppSQLite3KeptStatement>& entry = m_cached[values.m_sql];
    if (!entry) {
        // Prepared to be kept: a schema change by another connection prepares it again inside
        // the step, so no retry is needed here.
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare16_v3(m_db, values.m_sql.utf16(), -1, SQLITE_PREPARE_PERSISTENT,
                                            &statement, nullptr);
        if (rc != SQLITE_OK || !statement) {
            sqlite3_finalize(statement);
            m_cached.remove(values.m_sql);
            if (rc != SQLITE_OK)
                throw CppSQLite3Exception(rc, connectionErrorText(m_db));
            return nullptr; // only white space or comments
        }
        entry = std::make_shared<CppSQLite3KeptStatement>();
        entry->statement = statement;
    }
    // A query still holds this statement. The callers tell this case from an empty text by whether
    // the text is still in m_cached.
    if (entry->lent)
        return nullptr;
    sqlite3_stmt* statement = entry->statement;
    // The reset ends any run left open before new values are bound; bindings themselves survive a
    // reset.
    sqlite3_reset(statement);
    // Every value is bound anew; a placeholder left out of this run must read NULL.
    bool allBound = int(values.m_values.size()) >= sqlite3_bind_parameter_count(statement);
    for (const CppSQLite3Statement::Value& value : values.m_values)
        allBound = allBound && !std::holds_alternative<std::monostate>(value);
    // Bindings outlive resets, so they are all cleared when fewer values than placeholders are
    // given or a slot was skipped. For example, a statement with 3 placeholders run with 2 values
    // gets NULL for the third, not the last run's value.
    if (!allBound)
        sqlite3_clear_bindings(statement);
    // A run is over before the values go; a query may step on after them.
    bindValues(statement, values, !forQuery);
    return statement;
}

int CppSQLite3DB::executeCached(const CppSQLite3Statement& values)
{
    sqlite3_stmt* statement = kept(values, false);
    // With no entry left in m_cached the text held only white space or comments, which counts as
    // success, as it does in execute.
    if (!statement) {
        if (m_cached.contains(values.m_sql))
            return execute(values.m_sql, &values); // lent to a query that is still reading it
        return SQLITE_OK;
    }
    const int stepResult = sqlite3_step(statement);
    // A first row is treated like completion. The immediate reset ends the run and frees the
    // statement for the next call.
    if (stepResult == SQLITE_DONE || stepResult == SQLITE_ROW) {
        sqlite3_reset(statement);
        return SQLITE_OK;
    }
    // Reported as the one-off statements report them: busy as a result, anything else raised as
    // a statement error with the connection's text.
    const QString text = connectionErrorText(m_db);
    sqlite3_reset(statement);
    // These two come back as results, as the header promises for busy: a busy database gives 5
    // here as it would from Execute. Every other step failure raises with code SQLITE_ERROR.
    if (stepResult == SQLITE_BUSY || stepResult == SQLITE_MISUSE)
        return stepResult;
    throw CppSQLite3Exception(SQLITE_ERROR, text);
}

// On success the returned query shares the entry and marks it lent until it releases it. atEnd is
// true when the first step already found no row.
CppSQLite3Query CppSQLite3DB::queryCached(const CppSQLite3Statement& values)
{
    sqlite3_stmt* statement = kept(values, true);
    if (!statement) {
        if (m_cached.contains(values.m_sql))
            return query(values.m_sql, &values); // lent: this query gets a statement of its own
        return CppSQLite3Query();
    }
    const int stepResult = sqlite3_step(statement);
    if (stepResult == SQLITE_DONE || stepResult == SQLITE_ROW)
        return CppSQLite3Query(m_db, m_cached.value(values.m_sql), stepResult == SQLITE_DONE);
    // As a one-off query raises: the code the finalize would give, which the reset gives.
    const int resetResult = sqlite3_reset(statement);
    throw CppSQLite3Exception(resetResult, connectionErrorText(m_db));
}

// Clearing the hash drops the connection's shared pointers. A lent entry lives on in its query,
// whose release sees dropped and finalizes it there.
void CppSQLite3DB::finalizeCached()
{
    for (const std::shared_ptr<CppSQLite3KeptStatement>& entry : std::as_const(m_cached)) {
        if (entry->lent)
            entry->dropped = true; // the query that has it finalizes it
        else
            sqlite3_finalize(entry->statement);
    }
    m_cached.clear();
}

int CppSQLite3DB::Execute(const QString& sql)
{
    return execute(sql, nullptr);
}

CppSQLite3Query CppSQLite3DB::Query(const QString& sql)
{
    return query(sql, nullptr);
}

int CppSQLite3DB::execute(const QString& sql, const CppSQLite3Statement* values)
{
    // Each attempt prepares, binds and steps once from scratch. A statement that returns rows
    // stops after its first row and still gives the finalize's 0. With kSchemaRetries at 5,
    // attempts 0 to 5 allow at most six runs; on the last, a SQLITE_SCHEMA finalize is raised or
    // returned as it stands.
    for (int attempt = 0;; ++attempt) {
        checkOpen();
        sqlite3_stmt* statement = prepare(sql, values);
        if (!statement)
            return SQLITE_OK; // only white space or comments
        const int stepResult = sqlite3_step(statement);
        // The error text is read before the finalize, because the finalize may change what the
        // connection reports.
        if (stepResult == SQLITE_ERROR) {
            // The legacy prepare reports every statement error as SQLITE_ERROR; only the
            // finalize tells a schema change by another connection apart.
            const QString text = connectionErrorText(m_db);
            const int finalizeResult = sqlite3_finalize(statement);
            if (finalizeResult == SQLITE_SCHEMA && attempt < kSchemaRetries)
                continue;
            throw CppSQLite3Exception(SQLITE_ERROR, text);
        }
        const int finalizeResult = sqlite3_finalize(statement);
        if (finalizeResult == SQLITE_SCHEMA && attempt < kSchemaRetries)
            continue;
        return finalizeResult;
    }
}

CppSQLite3Query CppSQLite3DB::query(const QString& sql, const CppSQLite3Statement* values)
{
    checkOpen();
    // Unlike execute, any step result other than a row or done raises with the finalize's code. A
    // busy database therefore raises here instead of being returned.
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* statement = prepare(sql, values);
        if (!statement)
            return CppSQLite3Query();
        const int stepResult = sqlite3_step(statement);
        // The statement is handed to the query, still positioned; atEnd tells it there is no first
        // row.
        if (stepResult == SQLITE_DONE)
            return CppSQLite3Query(m_db, statement, true);
        if (stepResult == SQLITE_ROW)
            return CppSQLite3Query(m_db, statement, false);
        const QString text = connectionErrorText(m_db);
        const int finalizeResult = sqlite3_finalize(statement);
        if (finalizeResult == SQLITE_SCHEMA && attempt < kSchemaRetries)
            continue;
        throw CppSQLite3Exception(finalizeResult, text);
    }
}

int CppSQLite3DB::QueryInt(const QString& sql)
{
    return scalar(Query(sql));
}

int CppSQLite3DB::scalar(CppSQLite3Query query)
{
    if (!query.HasStatement())
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                  QStringLiteral("Null Virtual Machine pointer"));
    if (query.Eof() || query.ColumnCount() < 1)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QStringLiteral("Invalid scalar query"));
    return ParseLeadingInt(query.ColumnText(0));
}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3DB& database, const QString& sql)
    : m_database(database), m_sql(sql)
{}

// Numbers and texts of the piece are bound at consecutive indexes from 1, in the piece's order.
CppSQLite3Statement::CppSQLite3Statement(CppSQLite3DB& database, const BoundSql& sql)
    : m_database(database), m_sql(sql.text())
{
    int index = 0;
    for (const SqlValue& value : sql.values()) {
        if (const qint64* number = value.number())
            bind(++index, *number);
        else if (const QString* text = value.text())
            bind(++index, *text);
    }
}

// Grows m_values up to index, leaving new slots as monostate. For example, bind(3, x) on an empty
// statement gives [none, none, x], and the two empty slots make kept clear the bindings. An index
// of 0 or below raises.
CppSQLite3Statement::Value& CppSQLite3Statement::slot(int index)
{
    if (index < 1)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QStringLiteral("Invalid bind index"));
    if (m_values.size() < std::size_t(index))
        m_values.resize(std::size_t(index));
    return m_values[std::size_t(index) - 1];
}

CppSQLite3Statement& CppSQLite3Statement::bind(int index, const QString& text)
{
    // A null QString would bind as NULL; the formatted statements always gave a text.
    slot(index) = text.isNull() ? QStringLiteral("") : text;
    return *this;
}

CppSQLite3Statement& CppSQLite3Statement::bind(int index, int value)
{
    return bind(index, qint64(value));
}

CppSQLite3Statement& CppSQLite3Statement::bind(int index, qint64 value)
{
    slot(index) = value;
    return *this;
}

// A statement from Cached takes the kept-statement path; any other prepares afresh, and both
// report results the same way.
int CppSQLite3Statement::Execute()
{
    if (m_cached)
        return m_database.executeCached(*this);
    return m_database.execute(m_sql, this);
}

CppSQLite3Query CppSQLite3Statement::Query()
{
    if (m_cached)
        return m_database.queryCached(*this);
    return m_database.query(m_sql, this);
}

int CppSQLite3Statement::QueryInt()
{
    return CppSQLite3DB::scalar(Query());
}

// White space here is space and tab through carriage return, and parsing stops at the first
// non-digit, so "  +12abc" gives 12.
int ParseLeadingInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // The running value is held at INT_MAX + 1, so a long run of digits cannot overflow
        // qint64. After the sign that lets "-2147483648" come out exact and "-99999999999" give
        // INT_MIN, while positive values above INT_MAX become INT_MAX.
        if (value > limit)
            value = limit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return int(value);
}
