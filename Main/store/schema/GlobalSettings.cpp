/*
 * Keeps the program's global settings in a SQLite file with two tables. As this code writes them,
 * defaultlibrary holds at most the one row that SetDefaultLibrary leaves, and globalsetting holds
 * key–value rows, of which only the folder for new libraries is read or written here. Open points
 * the connection at the file and then runs CreateTables, so the getters and setters expect a
 * successful Open first. Each statement goes through a fresh LibraryConnection over the one
 * CLibraryDatabase. The default-library pair turns database errors into 0, while the folder pair
 * lets them raise.
 */
#include "store/schema/GlobalSettings.h"

#include "store/files/DataFolder.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlTransaction.h"

#include <QCoreApplication>

namespace {

// The InfoName of the folder row; it must equal the literal in CreateTables' insert, or the folder
// getter and setter find no row.
const QString kFolderKey = QStringLiteral("defaultPathForCreateLibrary");

} // namespace

GlobalSettings::GlobalSettings() : m_database(std::make_unique<CLibraryDatabase>()) {}

GlobalSettings::~GlobalSettings() = default;

bool GlobalSettings::Close()
{
    return m_database->Close();
}

bool GlobalSettings::Open(const QString& path, IStoreHost& host)
{
    m_database->setPath(path);
    if (!m_database->OpenConnection(path))
        return false;
    CreateTables(host);
    return true;
}

int GlobalSettings::CreateTables(IStoreHost& host)
{
    CLibraryDatabase& db = *m_database;
    try {
        // A failure here is taken as the table already existing and is ignored.
        LibraryConnection(db).Execute(
            QStringLiteral("CREATE TABLE defaultlibrary (id INTEGER PRIMARY KEY AUTOINCREMENT, Lib VARCHAR "
                           "NULL );"));
    } catch (const CppSQLite3Exception&) {
    }
    try {
        LibraryConnection(db).Execute(QStringLiteral(
            "CREATE TABLE globalsetting (id INTEGER PRIMARY KEY AUTOINCREMENT, InfoName VARCHAR "
            "NULL,Value VARCHAR NULL );"));
    } catch (const CppSQLite3Exception&) {
        // An existing globalsetting keeps its rows: the folder default below is written only into
        // a table made just now.
        return 1;
    }
    const QString folder = GetAppDataFolder(host);
    if (folder.isEmpty()) {
        host.message(QCoreApplication::translate("CLibraryDatabase", "获取工作区路径是错误"),
                     QStringLiteral("Pellam Document"), IStoreHost::Error);
        host.fatalExit(0);
    }
    try {
        LibraryConnection(db)
            .Prepare(QStringLiteral("insert into globalsetting values (1, 'defaultPathForCreateLibrary', ?)"))
            .bind(1, folder)
            .Execute();
    } catch (const CppSQLite3Exception&) {
    }
    return 1;
}

int GlobalSettings::SetDefaultLibrary(const QString& path)
{
    CLibraryDatabase& db = *m_database;
    try {
        // Both statements or neither: a failed insert must not leave the table empty.
        SqlTransaction transaction(db.db());
        if (!transaction.active())
            return 0;
        LibraryConnection(db).Execute(QStringLiteral("delete from defaultlibrary"));
        LibraryConnection(db)
            .Prepare(QStringLiteral("insert into defaultlibrary values(1, ?);"))
            .bind(1, path)
            .Execute();
        return transaction.commit() ? 1 : 0;
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

int GlobalSettings::GetDefaultLibrary(QString& path)
{
    try {
        CppSQLite3Query query =
            LibraryConnection(*m_database).Query(QStringLiteral("select * from defaultlibrary"));
        if (query.Eof())
            return 1;
        // Column 1 is Lib, after the id; only the first row is read.
        path = query.ColumnText(1);
        return 1;
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

int GlobalSettings::SetDefaultLibraryFolder(const QString& folder)
{
    LibraryConnection(*m_database)
        .Prepare(QStringLiteral("update globalsetting set Value = ? where InfoName = ?;"))
        .bind(1, folder)
        .bind(2, kFolderKey)
        .Execute();
    // When globalsetting has no row with this key, the update changes nothing and still returns 1.
    return 1;
}

int GlobalSettings::GetDefaultLibraryFolder(QString& folder)
{
    CppSQLite3Query query =
        LibraryConnection(*m_database)
            .Query(BoundSql(QStringLiteral("select Value from globalsetting where InfoName = ?;"),
                            {kFolderKey}));
    if (query.Eof())
        return 0;
    folder = query.ColumnText(0);
    return 1;
}
