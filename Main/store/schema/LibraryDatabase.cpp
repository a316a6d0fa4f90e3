#include "store/schema/LibraryDatabase.h"

#include "store/host/StoreHost.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/schema/LibrarySchema.h"
#include "store/schema/SchemaUpgrade.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/JournalMode.h"
#include "store/sql/SqlTransaction.h"
#include "store/sql/SqliteSetup.h"

#include <QFileInfo>

#include <optional>

CLibraryDatabase::CLibraryDatabase() : m_db(std::make_unique<CppSQLite3DB>())
{
    // Links the program-wide settings in, which are made before the first connection.
    static_cast<void>(SqliteSetUpForThreads());
    m_db->setBusyTimeout(kBusyTimeout);
}

CLibraryDatabase::~CLibraryDatabase() = default;

bool CLibraryDatabase::isOpen() const
{
    return m_db->isOpen();
}

void CLibraryDatabase::Interrupt()
{
    m_db->interrupt();
}

void CLibraryDatabase::setPath(const QString& path)
{
    m_path = path;
    m_name = QFileInfo(path).completeBaseName();
}

bool CLibraryDatabase::OpenConnection(const QString& path)
{
    try {
        m_db->open(path);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    ConfigureJournal(*m_db, path);
    return true;
}

namespace {

// The whole file list is sorted at every reload: in memory, with room for a large library's
// pages. The mapped part of the file stays bounded: every page of it the list touched counts in
// the program's memory. Connection settings only; nothing is written to the file.
void applyConnectionSettings(CppSQLite3DB& db)
{
    try {
        db.Execute(QStringLiteral("PRAGMA temp_store = MEMORY;"));
        db.Execute(QStringLiteral("PRAGMA cache_size = -32768;"));
        db.Query(QStringLiteral("PRAGMA mmap_size = 134217728;"));
    } catch (const CppSQLite3Exception&) {
    }
}

// A worker's connection reads into a small cache of its own instead of mapping the file: every
// mapping counts the library's pages again in the program's resident memory.
void applyReaderSettings(CppSQLite3DB& db)
{
    try {
        db.Query(QStringLiteral("PRAGMA mmap_size = 0;"));
        db.Execute(QStringLiteral("PRAGMA cache_size = -8192;"));
    } catch (const CppSQLite3Exception&) {
    }
}

} // namespace

bool CLibraryDatabase::OpenReader(const QString& path)
{
    setPath(path);
    m_createdNew = 0;
    try {
        m_db->openReadOnly(path);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    applyConnectionSettings(*m_db);
    applyReaderSettings(*m_db);
    return true;
}

bool CLibraryDatabase::OpenWriter(const QString& path)
{
    setPath(path);
    m_createdNew = 0;
    if (!OpenConnection(path))
        return false;
    try {
        m_db->Execute(QStringLiteral("PRAGMA temp_store = MEMORY;"));
    } catch (const CppSQLite3Exception&) {
    }
    applyReaderSettings(*m_db);
    return true;
}

bool CLibraryDatabase::Open(const QString& path)
{
    DefaultStoreHost nobody;
    return Open(path, nobody);
}

bool CLibraryDatabase::Open(const QString& path, IStoreHost& host)
try {
    setPath(path);
    m_createdNew = 0;
    m_readOnly = false;
    // Nothing is written, not even the journal mode, before the file is known to be a library
    // or to be free to become one.
    const LibraryFileKind kind = CheckLibraryFile(path);
    if (kind == LibraryFileKind::NotLibrary)
        return false;
    // A file format this SQLite cannot write, and a file the user may only read, open without
    // any write.
    if (kind == LibraryFileKind::Library && (!QFileInfo(path).isWritable() || IsNewerWriteFormat(path))) {
        m_readOnly = true;
        try {
            m_db->openReadOnly(path);
        } catch (const CppSQLite3Exception&) {
            return false;
        }
        applyConnectionSettings(*m_db);
        return true;
    }
    // A newer program's library takes files as any other (later versions add tables, columns and
    // rows that this program leaves alone), but its journal and schema stay as that program left
    // them.
    if (kind == LibraryFileKind::Library && StoredLibraryVersion(path) > kLibrarySchemaVersion) {
        try {
            m_db->open(path);
        } catch (const CppSQLite3Exception&) {
            return false;
        }
        applyConnectionSettings(*m_db);
        return true;
    }
    if (!OpenConnection(path))
        return false;
    applyConnectionSettings(*m_db);
    // A new library is made in one transaction with its whole upgrade, so that a crash never
    // leaves tables without their default rows. A library with all its tables is opened without
    // the write lock (the upgrade takes it only for a step it needs), so that opening never waits
    // for another program's writing. BEGIN fails on a read-only file; the schema creation then
    // only finds its tables.
    std::optional<SqlTransaction> creation;
    if (!HasEveryLibraryTable(*this))
        creation.emplace(*m_db);
    CreateLibrarySchema(*this, host);
    if (m_createdNew) {
        const bool upgraded = UpgradeLibrarySchema(*this);
        CreateLibraryIndexes(*this);
        return (!creation || creation->commit()) && upgraded;
    }
    if (creation)
        creation->commit();
    const bool upgraded = UpgradeLibrarySchema(*this);
    if (upgraded && GetSchemaVersion(*this) == kLibrarySchemaVersion)
        CreateLibraryIndexes(*this);
    return upgraded;
} catch (const CppSQLite3Exception&) {
    // Callers get a result, not the wrapper's error.
    return false;
}

void CLibraryDatabase::SkipDiskSyncs()
{
    try {
        m_db->Execute(QStringLiteral("PRAGMA synchronous = OFF;"));
    } catch (const CppSQLite3Exception&) {
    }
}

bool CLibraryDatabase::Close()
{
    m_db->close();
    return true;
}
