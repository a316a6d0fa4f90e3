/*
 * Holds the result of one stepped statement and reads its current row column by column. A query
 * either holds a one-off statement, which it finalizes on release when it owns it, or borrows a
 * connection's kept statement through a shared CppSQLite3KeptStatement. While held, a kept
 * statement is marked lent; on release it is reset for the next run, or finalized when the
 * connection has dropped it. Moves hand the statement over and leave the source empty, so only one
 * query releases it.
 */
#include "store/sql/CppSQLite3Query.h"

#include "store/sql/CppSQLite3Exception.h"

#include <sqlite3.h>

#include <utility>

namespace {

QString errorText(sqlite3* db)
{
    if (!db)
        return QString();
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db)));
}

} // namespace

CppSQLite3Query::CppSQLite3Query() = default;

// The column count is read once here, so checkColumn tests indexes without calling into SQLite.
CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd, bool ownsStatement)
    : m_db(db), m_statement(statement), m_eof(atEnd),
      m_columnCount(statement ? sqlite3_column_count(statement) : 0), m_ownsStatement(ownsStatement)
{}

// Marking the entry lent makes the connection's kept return null for this text until release
// clears the flag.
CppSQLite3Query::CppSQLite3Query(sqlite3* db, std::shared_ptr<CppSQLite3KeptStatement> kept, bool atEnd)
    : m_db(db), m_statement(kept->statement), m_eof(atEnd), m_columnCount(sqlite3_column_count(m_statement)),
      m_kept(std::move(kept))
{
    m_kept->lent = true;
}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr)), m_eof(other.m_eof),
      m_columnCount(other.m_columnCount), m_ownsStatement(std::exchange(other.m_ownsStatement, false)),
      m_kept(std::move(other.m_kept))
{}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept
{
    // The target's own statement is released first, so a query that is assigned over gives its
    // statement back before taking the other's.
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_statement = std::exchange(other.m_statement, nullptr);
        m_eof = other.m_eof;
        m_columnCount = other.m_columnCount;
        m_ownsStatement = std::exchange(other.m_ownsStatement, false);
        m_kept = std::move(other.m_kept);
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    release();
}

// The destructor and move assignment call this. It leaves m_statement null and m_kept empty, so a
// second call does nothing.
void CppSQLite3Query::release() noexcept
{
    if (m_kept) {
        // Handed back for the next run, or finalized when its connection no longer keeps it.
        if (m_kept->dropped) {
            sqlite3_finalize(m_kept->statement);
        } else {
            sqlite3_reset(m_kept->statement);
            sqlite3_clear_bindings(m_kept->statement);
        }
        m_kept->lent = false;
        m_kept.reset();
    } else if (m_statement && m_ownsStatement) {
        sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
    m_ownsStatement = false;
}

void CppSQLite3Query::checkColumn(int column) const
{
    if (!m_statement)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                  QStringLiteral("Null Virtual Machine pointer"));
    if (column < 0 || column >= m_columnCount)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                  QStringLiteral("Invalid field index requested"));
}

// NULL gives a null QString. sqlite3_column_bytes16 counts bytes, so a 6-byte value is 3
// characters. The text is copied, unlike in ColumnTextView.
QString CppSQLite3Query::ColumnText(int column) const
{
    checkColumn(column);
    const void* text = sqlite3_column_text16(m_statement, column);
    if (!text)
        return QString();
    const int bytes = sqlite3_column_bytes16(m_statement, column);
    return QString(reinterpret_cast<const QChar*>(text), bytes / 2);
}

// The view points into SQLite's buffer and stays valid only until the next step or the release of
// the statement.
QStringView CppSQLite3Query::ColumnTextView(int column) const
{
    checkColumn(column);
    const void* text = sqlite3_column_text16(m_statement, column);
    if (!text)
        return QStringView();
    return QStringView(static_cast<const char16_t*>(text), sqlite3_column_bytes16(m_statement, column) / 2);
}

int CppSQLite3Query::ColumnInt(int column) const
{
    checkColumn(column);
    return sqlite3_column_int(m_statement, column);
}

qint64 CppSQLite3Query::ColumnInt64(int column) const
{
    checkColumn(column);
    return sqlite3_column_int64(m_statement, column);
}

bool CppSQLite3Query::ColumnIsNull(int column) const
{
    checkColumn(column);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString CppSQLite3Query::ColumnName(int column) const
{
    checkColumn(column);
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(m_statement, column)));
}

void CppSQLite3Query::NextRow()
{
    if (!m_statement)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                  QStringLiteral("Null Virtual Machine pointer"));
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        m_eof = true;
        return;
    }
    if (rc == SQLITE_ROW)
        return;
    // A failing one-off statement is finalized before raising, with the finalize's code. The query
    // is then empty, and later reads raise "Null Virtual Machine pointer".
    if (!m_kept) {
        const int finalizeResult = sqlite3_finalize(m_statement);
        m_statement = nullptr;
        m_ownsStatement = false;
        throw CppSQLite3Exception(finalizeResult, errorText(m_db));
    }
    // A kept statement's reset gives the code a finalize would; then it is handed back.
    const int resetResult = sqlite3_reset(m_statement);
    // The text is taken before release, because the reset or finalize in release may change the
    // connection's error.
    const QString text = errorText(m_db);
    release();
    throw CppSQLite3Exception(resetResult, text);
}

// Gives the statement up early, as the destructor would.
void CppSQLite3Query::Finalize()
{
    release();
}
