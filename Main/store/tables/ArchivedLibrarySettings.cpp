#include "store/tables/ArchivedLibrarySettings.h"

#include "store/files/DataFolder.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/SetInfo.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/TWatchedFolder.h"

#include <QDir>
#include <QList>
#include <QPair>

namespace {

// The row is written, or added when the archive's library has none.
void StoreSetting(CLibraryDatabase& database, const char* name, const QString& value)
{
    const QString key = QString::fromLatin1(name);
    LibraryConnection(database).Execute(
        BoundSql(QStringLiteral("update SetInfo set Value = ? where InfoName = ?"), {value, key}));
    if (database.db().changes() == 0) {
        LibraryConnection(database).Execute(
            BoundSql(QStringLiteral("insert into SetInfo (InfoName, Value) values (?, ?)"), {key, value}));
    }
}

// A folder below root that no library has yet: the library's name, for the user to recognise it,
// and a random part, for a second import of the same archive.
QString NewRepositoryFolder(const QString& root, const QString& libraryName)
{
    QString folder;
    do {
        folder = root + libraryName + QLatin1Char('_') + MakeGuidName().left(8) + QLatin1Char('/');
    } while (QDir(folder).exists());
    return folder;
}

// The folders' ids and intervals as the assistant reads them, and the paths of the paused ones.
bool ReadFolders(CLibraryDatabase& database, QList<QPair<int, int>>& folders, QStringList& pausedPaths)
{
    CTWatchedFolder rows(&database);
    if (!rows.SelectAll())
        return false;
    for (; rows.rowLoaded(); rows.MoveNext()) {
        folders << qMakePair(rows.id, rows.Frequency);
        if (IsPausedWatchFrequency(rows.Frequency))
            pausedPaths << rows.Path;
    }
    return true;
}

bool Scanned(int frequency)
{
    return frequency >= 0 && frequency <= 3;
}

} // namespace

bool AdoptArchivedLibrarySettings(CLibraryDatabase& database, IStoreHost& host, QStringList& paused)
{
    paused.clear();
    const QString workspaceRoot = GetAppDataFolder(host, QStringLiteral("Workspace/"));
    const QString repositoryRoot = GetAppDataFolder(host, QStringLiteral("Repository/"));
    if (workspaceRoot.isEmpty() || repositoryRoot.isEmpty())
        return false;
    try {
        SqlTransaction transaction(database.db());
        if (!transaction.active())
            return false;
        StoreSetting(database, kSettingWorkspace, workspaceRoot + MakeGuidName() + QLatin1Char('/'));
        StoreSetting(database, kSettingRepository, NewRepositoryFolder(repositoryRoot, database.name()));
        QList<QPair<int, int>> folders;
        QStringList pausedPaths;
        if (!ReadFolders(database, folders, pausedPaths))
            return false;
        for (const auto& [id, frequency] : std::as_const(folders)) {
            if (!Scanned(frequency))
                continue;
            LibraryConnection(database).Execute(
                BoundSql(QStringLiteral("update WFolders set Frequency = ? where idWFolder = ?"),
                         {PausedWatchFrequency(frequency), id}));
        }
        // Read back as the assistant reads them: a table laid out so that a folder still reads as
        // scanned refuses the library.
        folders.clear();
        pausedPaths.clear();
        if (!ReadFolders(database, folders, pausedPaths))
            return false;
        for (const auto& folder : std::as_const(folders)) {
            if (Scanned(folder.second))
                return false;
        }
        if (!transaction.commit())
            return false;
        paused = pausedPaths;
    } catch (const CppSQLite3Exception&) {
        paused.clear();
        return false;
    }
    return true;
}

bool DropArchivedLibraryTriggers(CLibraryDatabase& database)
{
    try {
        SqlTransaction transaction(database.db());
        if (!transaction.active())
            return false;
        QStringList triggers;
        {
            CppSQLite3Query rows = LibraryConnection(database).Query(
                QStringLiteral("select name from sqlite_master where type = 'trigger'"));
            for (; !rows.Eof(); rows.NextRow())
                triggers << rows.ColumnText(0);
        }
        for (QString name : std::as_const(triggers)) {
            // A name cannot be bound; quoted, any name is one identifier.
            name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            LibraryConnection(database).Execute(QStringLiteral("drop trigger \"%1\"").arg(name));
        }
        return transaction.commit();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}
