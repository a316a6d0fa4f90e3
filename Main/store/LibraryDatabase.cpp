#include "LibraryDatabase.h"

#include "CppSQLite3Exception.h"
#include "JournalMode.h"
#include "LibrarySchema.h"
#include "SchemaUpgrade.h"
#include "SqlTransaction.h"

#include <QFileInfo>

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
    // leaves tables without their default rows. BEGIN fails on a read-only file; the schema
    // creation then only finds its tables.
    SqlTransaction creation(m_db);
    CreateLibrarySchema(*this);
    if (m_createdNew) {
        const bool upgraded = UpgradeLibrarySchema(*this);
        return creation.commit() && upgraded;
    }
    creation.commit();
    return UpgradeLibrarySchema(*this);
}

bool CLibraryDatabase::Close()
{
    m_db.close();
    return true;
}
