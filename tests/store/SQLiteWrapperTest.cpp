/*
 * Tests for a SQLite wrapper: exceptions that carry a code and a "NAME[code]: text" message, a
 * connection (CppSQLite3DB) that opens, executes and queries, query objects that read columns and
 * own or borrow a statement, bound statements, statements kept per connection through Cached, and
 * nested SqlTransaction levels. The Wrapper fixture gives each test a fresh file holding an empty
 * table t (a, b), opened on m_db. Several tests hook statement start with sqlite3_trace_v2 so that
 * another connection changes the schema between a statement's prepare and its first step. The
 * helper raised turns a thrown CppSQLite3Exception into its message text, and optionally its code,
 * so that outcomes can be compared as strings.
 */
#include "store/host/StoreError.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/CppSQLite3Query.h"
#include "store/sql/SqlTransaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "StoreTestSupport.h"

namespace {

// Each test gets its own temporary folder, a database file w.twk in it, and an open m_db holding
// an empty table t.
class Wrapper : public testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before the file is used when the temporary folder could
        // not be made.
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("w.twk"));
        m_db.open(m_path);
        // The columns of t have no declared types, so SQLite stores text, integers and NULL in
        // them as given.
        m_db.Execute(QStringLiteral("create table t (a, b);"));
    }

    // The text of the exception that running f raises; "<none>" when it raises nothing.
    template <class F> static QString raised(F f, int* code = nullptr)
    {
        // Only CppSQLite3Exception is caught here; any other exception leaves the lambda and fails
        // the test.
        try {
            f();
        } catch (const CppSQLite3Exception& e) {
            // The code pointer is optional; tests pass one only when they also check errorCode.
            if (code)
                *code = e.errorCode();
            return e.errorMessage();
        }
        return QStringLiteral("<none>");
    }

    // m_dir is declared before m_db, so members are destroyed in reverse order: the connection
    // goes before the folder is removed.
    QTemporaryDir m_dir;
    QString m_path;
    CppSQLite3DB m_db;
};

} // namespace

// The message is the code's name, the code in brackets, then the text. Codes without a name (26,
// -1) give UNKNOWN_ERROR, 1000 is the wrapper's own CPPSQLITE_ERROR, a null text leaves nothing
// after the colon, and %1 or %s in the text stay as they are.
TEST(CppSQLite3Exception, MessageIsCodeNameCodeAndText)
{
    struct Case
    {
        int code;
        const char16_t* text;
        const char* message;
    };
    const Case cases[] = {
        {0, u"fine", "SQLITE_OK[0]: fine"},
        {1, u"near \"x\": syntax error", "SQLITE_ERROR[1]: near \"x\": syntax error"},
        {5, u"database is locked", "SQLITE_BUSY[5]: database is locked"},
        {17, u"s", "SQLITE_SCHEMA[17]: s"},
        {19, u"c", "SQLITE_CONSTRAINT[19]: c"},
        {23, u"a", "SQLITE_AUTH[23]: a"},
        {25, u"r", "SQLITE_RANGE[25]: r"},
        {26, u"x", "UNKNOWN_ERROR[26]: x"},
        {-1, u"x", "UNKNOWN_ERROR[-1]: x"},
        {100, u"", "SQLITE_ROW[100]: "},
        {101, u"d", "SQLITE_DONE[101]: d"},
        {1000, u"Database not open", "CPPSQLITE_ERROR[1000]: Database not open"},
        {1000, nullptr, "CPPSQLITE_ERROR[1000]: "},
        {14, u"无法打开 %1 %s", "SQLITE_CANTOPEN[14]: 无法打开 %1 %s"},
    };
    for (const Case& c : cases) {
        // For example, {5, "database is locked"} gives "SQLITE_BUSY[5]: database is locked".
        const CppSQLite3Exception e(c.code, c.text);
        EXPECT_EQ(e.errorCode(), c.code);
        EXPECT_EQ(e.errorMessage(), QString::fromUtf8(c.message)) << c.message;
        // A copy keeps the same message as the original.
        const CppSQLite3Exception copy = e;
        EXPECT_EQ(copy.errorMessage(), e.errorMessage());
    }
}

// Codes 0 through 25 map to the names in this list by position; 26 is the first code without a
// name.
TEST(CppSQLite3Exception, NamesEveryCodeFromOkToRange)
{
    const char* names[] = {"SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
                           "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
                           "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
                           "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
                           "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
                           "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
                           "SQLITE_FORMAT",   "SQLITE_RANGE"};
    for (int code = 0; code < 26; ++code)
        EXPECT_EQ(CppSQLite3Exception::errorCodeAsString(code), QLatin1String(names[code]));
}

// A connection that was never opened raises code 1000 "Database not open" from Execute, Query and
// QueryInt alike.
TEST_F(Wrapper, ClosedConnectionRaisesDatabaseNotOpen)
{
    CppSQLite3DB closed;
    const QString expected = QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open");
    int code = 0;
    EXPECT_EQ(raised([&] { closed.Execute(QStringLiteral("select 1")); }, &code), expected);
    EXPECT_EQ(code, 1000);
    EXPECT_EQ(raised([&] { closed.Query(QStringLiteral("select 1")); }), expected);
    EXPECT_EQ(raised([&] { closed.QueryInt(QStringLiteral("select 1")); }), expected);
}

// Code above the store catches database errors by the store's error type, without the wrapper.
TEST_F(Wrapper, ErrorsAreCaughtAsTheStoresErrorType)
{
    // The syntax error raised by Execute reaches a StoreError handler with its code 1 and full
    // message.
    try {
        m_db.Execute(QStringLiteral("selec 1"));
        // Reached only when Execute returns without raising.
        ADD_FAILURE() << "no error raised";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.errorCode(), 1);
        EXPECT_EQ(e.errorMessage(), QStringLiteral("SQLITE_ERROR[1]: near \"selec\": syntax error"));
    }
}

// Execute and Query both raise with SQLite's own error text and code 1.
TEST_F(Wrapper, StatementErrorsRaiseWithSqliteText)
{
    struct Case
    {
        const char* sql;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"create table t (a);", 1, "SQLITE_ERROR[1]: table t already exists"},
        {"selec 1", 1, "SQLITE_ERROR[1]: near \"selec\": syntax error"},
        {"insert into missing values (1)", 1, "SQLITE_ERROR[1]: no such table: missing"},
    };
    for (const Case& c : cases) {
        int code = 0;
        EXPECT_EQ(raised([&] { m_db.Execute(QString::fromUtf8(c.sql)); }, &code),
                  QString::fromUtf8(c.message));
        EXPECT_EQ(code, c.code) << c.sql;
        EXPECT_EQ(raised([&] { m_db.Query(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.message));
    }
}

// The first column of the first row is read up to its leading number: '12abc' gives 12, '  -7
// apples' skips the spaces and gives -7, 'abc' and NULL give 0, 3.9 is cut to 3. No row at all
// raises "Invalid scalar query", and empty SQL, which prepares no statement, raises "Null Virtual
// Machine pointer".
TEST_F(Wrapper, QueryIntReadsTheLeadingNumberOfTheFirstColumn)
{
    struct Case
    {
        const char* sql;
        const char* outcome; // the value, or the exception text
    };
    const Case cases[] = {
        {"select a from t", "CPPSQLITE_ERROR[1000]: Invalid scalar query"},
        {"select NULL", "0"},
        {"select '12abc'", "12"},
        {"select '  -7 apples'", "-7"},
        {"select '+42'", "42"},
        {"select 'abc'", "0"},
        {"select 3.9", "3"},
        {"select 2147483647", "2147483647"},
        {"select count(*) from t", "0"},
        {"", "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
    };
    for (const Case& c : cases) {
        QString outcome;
        try {
            outcome = QString::number(m_db.QueryInt(QString::fromUtf8(c.sql)));
        } catch (const CppSQLite3Exception& e) {
            outcome = e.errorMessage();
        }
        EXPECT_EQ(outcome, QString::fromUtf8(c.outcome)) << c.sql;
    }
}

TEST_F(Wrapper, ColumnReadsCheckStatementAndIndex)
{
    // The doubled quotes in the literal store a single quote; b is NULL.
    m_db.Execute(QStringLiteral("insert into t values ('中文 ''q''', NULL);"));
    CppSQLite3Query query = m_db.Query(QStringLiteral("select a, b from t"));
    ASSERT_FALSE(query.Eof());
    // ColumnText without an index reads column 0.
    EXPECT_EQ(query.ColumnText(), QStringLiteral("中文 'q'"));
    // A NULL column reads as a null QString and as 0.
    EXPECT_EQ(query.ColumnText(1), QString());
    EXPECT_EQ(query.ColumnInt(1), 0);
    // Indexes outside 0 to ColumnCount - 1 raise, both 2 and -1 for these two columns.
    EXPECT_EQ(raised([&] { query.ColumnText(2); }),
              QStringLiteral("CPPSQLITE_ERROR[1000]: Invalid field index requested"));
    EXPECT_EQ(raised([&] { query.ColumnInt(-1); }),
              QStringLiteral("CPPSQLITE_ERROR[1000]: Invalid field index requested"));
    // The table holds one row, so one NextRow reaches the end.
    query.NextRow();
    EXPECT_TRUE(query.Eof());

    // A default-constructed query has no statement: it reports Eof and 0 columns, but reading or
    // stepping it raises.
    CppSQLite3Query none;
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.ColumnCount(), 0);
    EXPECT_EQ(raised([&] { none.ColumnText(0); }),
              QStringLiteral("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"));
    EXPECT_EQ(raised([&] { none.NextRow(); }),
              QStringLiteral("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"));
}

// Move assignment hands first's statement to target and leaves first empty; target's own earlier
// "select b" statement must not stay open.
TEST_F(Wrapper, QueriesAreTransferredNotShared)
{
    m_db.Execute(QStringLiteral("insert into t values (1, 2);"));
    CppSQLite3Query first = m_db.Query(QStringLiteral("select a, b from t"));
    CppSQLite3Query target = m_db.Query(QStringLiteral("select b from t"));
    target = std::move(first);
    EXPECT_FALSE(first.HasStatement());
    ASSERT_TRUE(target.HasStatement());
    // Two columns show that target now runs "select a, b", not its own "select b".
    EXPECT_EQ(target.ColumnCount(), 2);
    EXPECT_EQ(target.ColumnInt(0), 1);
    // Both earlier statements are finalized by now or owned by target: closing works once target goes.
    target = CppSQLite3Query();
    EXPECT_NO_THROW(m_db.close());
}

TEST_F(Wrapper, ExecuteReturnsTheFinalizeResult)
{
    // Execute returns the status of the finished statement, here SQLITE_OK.
    EXPECT_EQ(m_db.Execute(QStringLiteral("insert into t values (1, 2);")), SQLITE_OK);
    // Whitespace-only SQL still returns SQLITE_OK, and changes() still reports the earlier
    // insert's one row.
    EXPECT_EQ(m_db.Execute(QStringLiteral("   ")), SQLITE_OK);
    EXPECT_EQ(m_db.changes(), 1);
}

// A busy database comes back as 5 after the time-out, without an exception.
TEST_F(Wrapper, BusyDatabaseIsAResultNotAnException)
{
    // A second connection on the same file takes the write lock with BEGIN IMMEDIATE and keeps it
    // until its COMMIT.
    CppSQLite3DB other;
    other.open(m_path);
    other.Execute(QStringLiteral("BEGIN IMMEDIATE;"));
    other.Execute(QStringLiteral("insert into t values (1, 1);"));
    // A short busy timeout so the blocked insert gives up quickly.
    m_db.setBusyTimeout(50);
    int result = -1;
    EXPECT_NO_THROW(result = m_db.Execute(QStringLiteral("insert into t values (2, 2);")));
    // The insert ends as SQLITE_BUSY without writing row (2, 2).
    EXPECT_EQ(result, SQLITE_BUSY);
    other.Execute(QStringLiteral("COMMIT;"));
    // Only the other connection's committed row is there.
    EXPECT_EQ(m_db.QueryInt(QStringLiteral("select count(*) from t")), 1);
}

// Another connection changes the schema between this connection's prepare and its step: the
// legacy prepare then fails the step with SQLITE_ERROR, and only the finalize says SQLITE_SCHEMA.
namespace {

// Shared with changeSchemaOnStart: the file to change, how many more statement starts should
// change the schema, and how many changes were made, which also numbers the new tables.
struct SchemaChanger
{
    QString path;
    int changesLeft = 1;
    int changesMade = 0;
};

// Runs when a statement begins, after its prepare and before it takes its lock.
int changeSchemaOnStart(unsigned, void* context, void*, void*)
{
    // context is the SchemaChanger given to sqlite3_trace_v2; the other arguments are not used.
    auto* changer = static_cast<SchemaChanger*>(context);
    // When no changes are left the hook does nothing, so each unit of changesLeft makes one
    // change.
    if (changer->changesLeft <= 0)
        return 0;
    --changer->changesLeft;
    sqlite3* other = nullptr;
    // A separate connection on the same file makes the change, so the statement on m_db meets a
    // schema that changed after its prepare.
    sqlite3_open16(changer->path.utf16(), &other);
    const QByteArray sql =
        QByteArray("create table changed") + QByteArray::number(++changer->changesMade) + " (x);";
    sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return 0;
}

} // namespace

TEST_F(Wrapper, SchemaChangedBetweenPrepareAndStepIsPreparedAgain)
{
    SchemaChanger changer{m_path};
    // SQLITE_TRACE_STMT calls the hook each time a statement on m_db starts running.
    sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, changeSchemaOnStart, &changer);

    // The insert still succeeds although the schema changed after its prepare; changesMade 1 shows
    // the hook ran once.
    EXPECT_EQ(m_db.Execute(QStringLiteral("insert into t values (1, 2);")), SQLITE_OK);
    EXPECT_EQ(changer.changesMade, 1);

    // One more change for the query.
    changer.changesLeft = 1;
    CppSQLite3Query query = m_db.Query(QStringLiteral("select a from t"));
    EXPECT_EQ(changer.changesMade, 2);
    // The query is already on its first row, the (1, 2) row inserted above.
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.ColumnInt(0), 1);
    // Finalize frees the statement before the next part runs.
    query.Finalize();

    // A schema that keeps changing ends in an exception, not in an endless loop.
    changer.changesLeft = 100;
    int code = 0;
    EXPECT_NE(raised([&] { m_db.Execute(QStringLiteral("insert into t values (3, 4);")); }, &code),
              QStringLiteral("<none>"));
    // Fewer than 100 changes were used, so the retries end before the hook runs out.
    EXPECT_LT(changer.changesMade, 2 + 100);
    // The hook is removed before the count so the count itself sees no change.
    sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr);
    // The failed insert left no row; only (1, 2) remains.
    EXPECT_EQ(m_db.QueryInt(QStringLiteral("select count(*) from t")), 1);
}

TEST(CppSQLite3DB, NewFileIsUtf16)
{
    QTemporaryDir dir;
    CppSQLite3DB db;
    db.open(dir.filePath(QStringLiteral("新.twk")));
    db.Execute(QStringLiteral("create table t (a);"));
    CppSQLite3Query query = db.Query(QStringLiteral("PRAGMA encoding"));
    EXPECT_EQ(query.ColumnText(0), QStringLiteral("UTF-16le"));
}

// The path lies in folders that do not exist; open raises and the object reports itself closed.
TEST(CppSQLite3DB, OpenFailureRaisesAndLeavesTheObjectClosed)
{
    QTemporaryDir dir;
    CppSQLite3DB db;
    EXPECT_THROW(db.open(dir.filePath(QStringLiteral("no/such/folder/x.twk"))), CppSQLite3Exception);
    EXPECT_FALSE(db.isOpen());
}

// Bound text is stored and compared as data: percent sequences, quotes and SQL-like text come back
// unchanged. 1 << 40 does not fit 32 bits, so the second column checks 64-bit binding.
TEST_F(Wrapper, BoundValuesAreTakenAsTheyAre)
{
    const QString texts[] = {QStringLiteral("%1"),
                             QStringLiteral("%2C"),
                             QStringLiteral("a%3Ab"),
                             QStringLiteral("100%"),
                             QStringLiteral("O'Brien"),
                             QStringLiteral("沛澜"),
                             QStringLiteral("x'); drop table t; --"),
                             QString()};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // bind returns the statement, so calls chain on the temporary up to Execute.
        EXPECT_EQ(CppSQLite3Statement(m_db, QStringLiteral("insert into t values (?, ?)"))
                      .bind(1, text)
                      .bind(2, qint64(1) << 40)
                      .Execute(),
                  SQLITE_OK);
        CppSQLite3Query row =
            CppSQLite3Statement(m_db, QStringLiteral("select a, b from t where a = ?")).bind(1, text).Query();
        ASSERT_FALSE(row.Eof());
        EXPECT_EQ(row.ColumnText(0), text.isNull() ? QString(QStringLiteral("")) : text);
        EXPECT_FALSE(row.ColumnIsNull(0)); // a null text is stored as the empty text
        EXPECT_EQ(row.ColumnInt64(1), qint64(1) << 40);
    }
    // Every row has b = 1 << 40, so b = 7 matches nothing.
    EXPECT_EQ(
        CppSQLite3Statement(m_db, QStringLiteral("select count(*) from t where b = ?")).bind(1, 7).QueryInt(),
        0);
    // One row per text, eight in all.
    EXPECT_EQ(m_db.QueryInt(QStringLiteral("select count(*) from t")), int(std::size(texts)));
    // Placeholders count from 1, so index 0 raises without the statement being run.
    EXPECT_NE(raised([&] { CppSQLite3Statement(m_db, QStringLiteral("select ?")).bind(0, 1); }),
              QStringLiteral("<none>"));
    // An index past the placeholders is an error of SQLite, raised like a statement error.
    EXPECT_NE(raised([&] { CppSQLite3Statement(m_db, QStringLiteral("select ?")).bind(2, 1).Query(); }),
              QStringLiteral("<none>"));
}

// The statement is prepared again after the schema change and still carries its bound values '%1'
// and 2.
TEST_F(Wrapper, BoundStatementIsPreparedAgainWithItsValues)
{
    SchemaChanger changer{m_path};
    sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, changeSchemaOnStart, &changer);
    EXPECT_EQ(CppSQLite3Statement(m_db, QStringLiteral("insert into t values (?, ?)"))
                  .bind(1, QStringLiteral("%1"))
                  .bind(2, 2)
                  .Execute(),
              SQLITE_OK);
    EXPECT_EQ(changer.changesMade, 1);
    sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr);
    EXPECT_EQ(m_db.QueryInt(QStringLiteral("select count(*) from t where a = '%1' and b = 2")), 1);
}

TEST_F(Wrapper, CachedStatementTakesNewValuesEachRunAndEndsWithTheConnection)
{
    const QString insert = QStringLiteral("insert into t values (?, ?)");
    const QString texts[] = {QStringLiteral("100%"), QStringLiteral("O'Brien"), QStringLiteral("a%3Ab"),
                             QStringLiteral("x'); drop table t; --")};
    for (int i = 0; i < int(std::size(texts)); ++i) {
        // Cached hands out the statement the connection keeps for this SQL text.
        CppSQLite3Statement statement = m_db.Cached(insert);
        statement.bind(1, texts[i]);
        if (i % 2 == 0) // a value left unbound in this run is NULL, not the last run's value
            statement.bind(2, i);
        EXPECT_EQ(statement.Execute(), SQLITE_OK);
    }
    for (int i = 0; i < int(std::size(texts)); ++i) {
        CppSQLite3Query row = CppSQLite3Statement(m_db, QStringLiteral("select b from t where a = ?"))
                                  .bind(1, texts[i])
                                  .Query();
        ASSERT_FALSE(row.Eof());
        // Rows from odd runs never had b bound, so b is NULL there.
        EXPECT_EQ(row.ColumnIsNull(0), i % 2 != 0);
    }
    // A statement error raises as before and leaves the kept statement usable.
    m_db.Execute(QStringLiteral("create unique index ta on t(a);"));
    int code = 0;
    EXPECT_NE(raised([&] { m_db.Cached(insert).bind(1, texts[0]).Execute(); }, &code),
              QStringLiteral("<none>"));
    // The failure comes back with code 1.
    EXPECT_EQ(code, SQLITE_ERROR);
    // The same kept statement runs again after the failed run.
    EXPECT_EQ(m_db.Cached(insert).bind(1, QStringLiteral("new")).Execute(), SQLITE_OK);
    // Another connection changes the schema between two runs.
    {
        // The other connection lives in its own block, so it is closed before the next insert.
        CppSQLite3DB other;
        other.open(m_path);
        other.Execute(QStringLiteral("create table u (c);"));
    }
    // The kept statement still runs after the schema changed since its last run.
    EXPECT_EQ(m_db.Cached(insert).bind(1, QStringLiteral("after")).Execute(), SQLITE_OK);
    // Four texts plus "new" and "after" make six rows.
    EXPECT_EQ(m_db.QueryInt(QStringLiteral("select count(*) from t")), int(std::size(texts)) + 2);
    // The kept statements do not hold the connection open.
    EXPECT_EQ(raised([&] { m_db.close(); }), QStringLiteral("<none>"));
    EXPECT_FALSE(m_db.isOpen());
    // The same object opens the file again, and Cached works on the new connection; count 7.
    m_db.open(m_path);
    EXPECT_EQ(m_db.Cached(insert).bind(1, QStringLiteral("reopened")).Execute(), SQLITE_OK);
    EXPECT_EQ(m_db.QueryInt(QStringLiteral("select count(*) from t")), int(std::size(texts)) + 3);
}

// A kept statement is lent to one live query at a time: a second query of the same text, or a run
// of it, gets a statement of its own and leaves the first query's row where it is.
TEST_F(Wrapper, CachedQueriesAreResetNotPreparedAgainAndNeverShared)
{
    // Rows a = 1, 2 and 3.
    for (int i = 1; i <= 3; ++i)
        m_db.Execute(QStringLiteral("insert into t values (%1, 'x')").arg(i));
    const QString select = QStringLiteral("select a from t where a >= ? order by a");
    // Each call borrows a statement for select, binds its starting value and returns the query on
    // its first row.
    auto query = [&](int from) { return m_db.Cached(select).bind(1, from).Query(); };
    sqlite3_stmt* first = nullptr;
    {
        // outer holds the kept statement; its pointer is recorded as first.
        CppSQLite3Query outer = query(1);
        first = outer.statement();
        // With outer still live, inner gets a statement of its own.
        CppSQLite3Query inner = query(2);
        EXPECT_NE(inner.statement(), first);
        EXPECT_EQ(inner.ColumnInt(0), 2);
        // Runs of another cached text and of the same text while outer and inner are live; the
        // insert of 9 makes QueryInt return 9.
        m_db.Cached(QStringLiteral("insert into t values (?, 'y')")).bind(1, 9).Execute();
        EXPECT_EQ(m_db.Cached(select).bind(1, 9).QueryInt(), 9);
        ASSERT_FALSE(outer.Eof());
        // outer is still on its first row after those runs.
        EXPECT_EQ(outer.ColumnInt(0), 1);
        outer.NextRow();
        EXPECT_EQ(outer.ColumnInt(0), 2);
        inner.NextRow();
        EXPECT_EQ(inner.ColumnInt(0), 3);
    }
    // Handed back: the next query runs the same statement from its start, with its new value.
    {
        // Both queries are gone, so the kept statement is lent again and runs from its start with
        // 3.
        CppSQLite3Query again = query(3);
        EXPECT_EQ(again.statement(), first);
        EXPECT_EQ(again.ColumnInt(0), 3);
        // Moving the query carries the borrowed statement with it.
        CppSQLite3Query moved = std::move(again);
        EXPECT_EQ(moved.statement(), first);
    }
    // No row has a >= 100, so the query is at its end at once but still holds the kept statement.
    CppSQLite3Query atEnd = query(100);
    EXPECT_TRUE(atEnd.Eof());
    EXPECT_EQ(atEnd.statement(), first);
    // Finalize hands the statement back, so the next query gets it again.
    atEnd.Finalize();
    EXPECT_EQ(query(1).statement(), first);
    // An error on a later row raises as a one-off query does and hands the statement back.
    m_db.Execute(QStringLiteral("create table j (v, w);"));
    // '{bad' is not valid JSON, so json(w) fails on the second row.
    m_db.Execute(QStringLiteral("insert into j values (1, '1'), (2, '{bad');"));
    const QString parse = QStringLiteral("select v, json(w) from j where v >= ?");
    CppSQLite3Query parsed = m_db.Cached(parse).bind(1, 1).Query();
    sqlite3_stmt* kept = parsed.statement();
    EXPECT_EQ(parsed.ColumnText(1), QStringLiteral("1"));
    int code = 0;
    // The failure on NextRow raises with code 1, empties the query and returns the statement to
    // the connection.
    EXPECT_NE(raised([&] { parsed.NextRow(); }, &code), QStringLiteral("<none>"));
    EXPECT_EQ(code, SQLITE_ERROR);
    EXPECT_FALSE(parsed.HasStatement());
    EXPECT_EQ(m_db.Cached(parse).bind(1, 3).Query().statement(), kept);
    // A query still reading when its connection closes keeps its statement and finalizes it.
    CppSQLite3Query open = query(1);
    EXPECT_NE(raised([&] { m_db.close(); }), QStringLiteral("<none>"));
    EXPECT_EQ(open.ColumnInt(0), 1);
    open.Finalize();
    // Once the query is finalized, close succeeds.
    EXPECT_EQ(raised([&] { m_db.close(); }), QStringLiteral("<none>"));
}

// Each SqlTransaction level is kept by commit and dropped by rollback or by leaving its scope
// without commit. A committed inner level is still dropped with the level around it, so 2 and 3
// vanish, 40 and 50 are rolled back, and 1, 4 and 5 stay.
TEST_F(Wrapper, NestedTransactionsKeepOrDropTheirOwnWork)
{
    auto insert = [&](int value) {
        m_db.Cached(QStringLiteral("insert into t values (?, 0)")).bind(1, value).Execute();
    };
    {
        SqlTransaction outer(m_db);
        ASSERT_TRUE(outer.active());
        insert(1);
        {
            // This level never commits, so its work and the inner level's are left out when it
            // goes.
            SqlTransaction dropped(m_db);
            ASSERT_TRUE(dropped.active());
            insert(2);
            {
                SqlTransaction inner(m_db); // kept by itself, dropped with the level around it
                insert(3);
                EXPECT_TRUE(inner.commit());
            }
        }
        for (int value : {4, 5}) {
            SqlTransaction kept(m_db);
            insert(value);
            {
                SqlTransaction inner(m_db);
                insert(value * 10);
                inner.rollback();
            }
            EXPECT_TRUE(kept.commit());
        }
        EXPECT_TRUE(outer.commit());
    }
    // A nonzero autocommit shows no transaction is left open after outer commits.
    EXPECT_NE(sqlite3_get_autocommit(m_db.handle()), 0);
    CppSQLite3Query rows =
        m_db.Query(QStringLiteral("select group_concat(a) from (select a from t order by a)"));
    EXPECT_EQ(rows.ColumnText(0), QStringLiteral("1,4,5"));
}
