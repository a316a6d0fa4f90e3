#include "store/sql/SqlTransaction.h"

#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"

#include <sqlite3.h>

namespace {

// Transactions live on the stack, so their savepoints nest as SQLite's do: one name serves every
// level, and each statement text is prepared once per connection.
const QString kSavepoint = QStringLiteral("SAVEPOINT pellam_savepoint;");
const QString kRelease = QStringLiteral("RELEASE pellam_savepoint;");
const QString kRollbackTo = QStringLiteral("ROLLBACK TO pellam_savepoint;");

bool run(CppSQLite3DB& db, const QString& sql, int* error = nullptr)
{
    try {
        return db.Cached(sql).Execute() == SQLITE_OK;
    } catch (const CppSQLite3Exception& e) {
        // The connection keeps the step's own code, where the wrapper may give a generic one.
        if (error)
            *error = db.handle() && sqlite3_errcode(db.handle()) != SQLITE_OK ? sqlite3_errcode(db.handle())
                                                                              : e.errorCode();
        return false;
    }
}

} // namespace

SqlTransaction::SqlTransaction(CppSQLite3DB& db) : m_db(db)
{
    if (!db.isOpen())
        return;
    m_nested = sqlite3_get_autocommit(db.handle()) == 0;
    if (m_nested) {
        m_active = run(db, kSavepoint);
    } else {
        m_active = run(db, QStringLiteral("BEGIN IMMEDIATE;"));
    }
}

SqlTransaction::~SqlTransaction()
{
    rollback();
}

bool SqlTransaction::commit()
{
    if (!m_active)
        return true;
    const bool ok =
        m_nested ? run(m_db, kRelease, &m_commitError) : run(m_db, QStringLiteral("COMMIT;"), &m_commitError);
    if (!ok) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void SqlTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_db.isOpen())
        return;
    if (m_nested) {
        run(m_db, kRollbackTo);
        run(m_db, kRelease);
    } else if (sqlite3_get_autocommit(m_db.handle()) == 0) {
        run(m_db, QStringLiteral("ROLLBACK;"));
    }
}
