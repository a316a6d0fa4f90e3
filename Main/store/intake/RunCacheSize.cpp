/*
 * Lowers a SQLite connection's page cache to SQLite's default for a run of many files, and sets
 * the earlier size again when the guard is destroyed.
 */
#include "store/intake/RunCacheSize.h"

#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"

#include <QString>

namespace {

constexpr qsizetype kRunCacheFiles = 1000;
constexpr int kRunCacheSize = -2000; // KiB, SQLite's default

} // namespace

RunCacheSize::RunCacheSize(CppSQLite3DB& db, qsizetype files) : m_db(db)
{
    // Runs of fewer than 1000 files, or a closed connection, leave the cache alone and m_before at
    // 0.
    if (files < kRunCacheFiles || !m_db.isOpen())
        return;
    try {
        const int before = m_db.QueryInt(QStringLiteral("PRAGMA cache_size;"));
        // Negative sizes are KiB: -8000 is larger than -2000 and is lowered, while -1000 or any
        // page count stays.
        if (before >= kRunCacheSize)
            return; // in pages, or no larger than the run's: left as it is
        m_db.Execute(QStringLiteral("PRAGMA cache_size = %1;").arg(kRunCacheSize));
        m_before = before;
    } catch (const CppSQLite3Exception&) {
    }
}

RunCacheSize::~RunCacheSize()
{
    // Errors while setting the size back are swallowed, as a destructor cannot throw them.
    if (m_before == 0 || !m_db.isOpen())
        return;
    try {
        m_db.Execute(QStringLiteral("PRAGMA cache_size = %1;").arg(m_before));
    } catch (const CppSQLite3Exception&) {
    }
}
