#include "store/schema/LibraryDatabase.h"

#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/JournalMode.h"
#include "store/schema/LibrarySchema.h"
#include "store/schema/SchemaUpgrade.h"
#include "store/sql/SqlTransaction.h"

#include <QFileInfo>

#include <optional>

CLibraryDatabase::CLibraryDatabase()
{
    m_db.setBusyTimeout(kBusyTimeout);
}

CLibraryDatabase::~CLibraryDatabase() = default;

void CLibraryDatabase::setPath(const QString& path)
{
    m_path = path;
    m_name = QFileInfo(path).completeBaseName();
}

bool CLibraryDatabase::OpenConnection(const QString& path)
{
    try {
        m_db.open(path);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    ConfigureJournal(m_db, path);
    return true;
}

bool CLibraryDatabase::Open(const QString& path)
{
    setPath(path);
    m_createdNew = 0;
    if (!OpenConnection(path))
        return false;
    // A new library is made in one transaction with its whole upgrade, so that a crash never
    // leaves tables without their default rows. A library with all its tables is opened without
    // the write lock (the upgrade takes it only for a step it needs), so that opening never waits
    // for another program's writing. BEGIN fails on a read-only file; the schema creation then
    // only finds its tables.
    std::optional<SqlTransaction> creation;
    if (!HasEveryLibraryTable(*this))
        creation.emplace(m_db);
    CreateLibrarySchema(*this);
    if (m_createdNew) {
        const bool upgraded = UpgradeLibrarySchema(*this);
        return (!creation || creation->commit()) && upgraded;
    }
    if (creation)
        creation->commit();
    return UpgradeLibrarySchema(*this);
}

bool CLibraryDatabase::Close()
{
    m_db.close();
    return true;
}
