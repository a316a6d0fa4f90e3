/*
 * Fixtures for the store tests. ScopedDataHome points the XDG data and config variables at a
 * temporary folder and puts the earlier values back on destruction. TempLibrary owns one such
 * home, a folder for the library file and the CLibraryDatabase opened on it. The free functions
 * run SQL scripts, either on a fresh raw SQLite connection or on an open library. They also
 * flatten query results into "|"-joined text lines and compare such lines, giving a gtest message
 * that lists each side's extra lines.
 */
#include "StoreTestSupport.h"

#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/CppSQLite3Query.h"

#include <QDir>

#include <sqlite3.h>

namespace StoreTest {

// The earlier values, and whether each variable was set at all, are read before qputenv runs
// below, so the destructor can tell an unset variable from an empty one.
ScopedDataHome::ScopedDataHome()
    : m_savedData(qgetenv("XDG_DATA_HOME")), m_savedConfig(qgetenv("XDG_CONFIG_HOME")),
      m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    QDir().mkpath(m_dir.path() + QStringLiteral("/data"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
}

ScopedDataHome::~ScopedDataHome()
{
    // A variable that was unset before is unset again rather than left set to an empty value.
    if (m_hadData)
        qputenv("XDG_DATA_HOME", m_savedData);
    else
        qunsetenv("XDG_DATA_HOME");
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString ScopedDataHome::dataFolder() const
{
    // The folder is only named here; the constructor creates just the data and config folders
    // above it.
    return m_dir.path() + QStringLiteral("/data/Pellam Software/Pellam Document/");
}

// m_home is declared before m_dir, so the environment is already redirected when m_dir and the
// first CLibraryDatabase are built; m_dir also precedes m_path, whose initializer reads it.
TempLibrary::TempLibrary(const QString& name)
    : m_path(m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".twk")),
      m_db(std::make_unique<CLibraryDatabase>())
{}

bool TempLibrary::open()
{
    // Assigning a new CLibraryDatabase destroys the old one, together with whatever it held,
    // before the new one opens the same file.
    m_db = std::make_unique<CLibraryDatabase>();
    return m_db->Open(m_path);
}

void TempLibrary::close()
{
    // Closing leaves a new, unopened database object in place, so db() can still be dereferenced
    // after close().
    m_db = std::make_unique<CLibraryDatabase>();
}

QString RunScript(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    // sqlite3_open16 can hand back a handle even when it fails, so it is closed on this path too;
    // sqlite3_close accepts null.
    if (sqlite3_open16(path.utf16(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open ") + path;
    }
    // A fixture needs no durability; this keeps scripts of a few hundred statements fast.
    sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    char* error = nullptr;
    // sqlite3_exec runs the script's statements in turn and stops at the first error, leaving the
    // earlier statements applied.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // A failure without a message still gives a non-empty text, so callers need only test for
    // emptiness.
    QString text = rc == SQLITE_OK ? QString() : QString::fromUtf8(error ? error : "error");
    sqlite3_free(error);
    sqlite3_close(db);
    return text;
}

QString RunScript(CLibraryDatabase& database, const QString& sql)
{
    char* error = nullptr;
    // Runs on the library's own handle, so no second connection is opened on the file.
    const int rc = sqlite3_exec(database.db().handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    QString text = rc == SQLITE_OK ? QString() : QString::fromUtf8(error ? error : "error");
    sqlite3_free(error);
    return text;
}

QStringList QueryRows(CLibraryDatabase& database, const BoundSql& sql)
{
    QStringList rows;
    CppSQLite3Query query = CppSQLite3Statement(database.db(), sql).Query();
    for (; !query.Eof(); query.NextRow()) {
        QStringList columns;
        for (int i = 0; i < query.ColumnCount(); ++i)
            columns.append(query.ColumnIsNull(i) ? QStringLiteral("<null>") : query.ColumnText(i));
        rows.append(columns.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList SchemaRows(CLibraryDatabase& database)
{
    QStringList rows =
        QueryRows(database, QStringLiteral("select type, name, tbl_name, sql from sqlite_master"));
    // Sorting makes the list independent of the order in which sqlite_master yields its entries.
    rows.sort();
    return rows;
}

testing::AssertionResult SameLines(const QStringList& actual, const QStringList& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    // Lines are checked by membership only. Lists that differ just in order or in how often a line
    // repeats list no lines, and only the count line below shows the mismatch, for example "(3
    // lines, expected 2)".
    for (const QString& line : actual) {
        if (!expected.contains(line))
            failure << "\n  unexpected: " << line.toStdString();
    }
    for (const QString& line : expected) {
        if (!actual.contains(line))
            failure << "\n  missing:    " << line.toStdString();
    }
    failure << "\n  (" << actual.size() << " lines, expected " << expected.size() << ")";
    return failure;
}

} // namespace StoreTest
