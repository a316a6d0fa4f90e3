/*
 * Brings a library's schema up to kLibrarySchemaVersion one version at a time, keeping the version
 * in the single row of DBVersion. UpgradeLibrarySchema makes that table when the version reads as
 * 0, then calls the steps to versions 2 through 10 in order. Each step goes through runStep, which
 * opens a transaction, checks that the stored version is the step's starting one, runs the step
 * and raises the version by one before committing. A step whose version does not match commits
 * nothing and still succeeds. Steps add columns and tables only when missing, so they also run
 * over partly changed data.
 */
#include "store/schema/SchemaUpgrade.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryDefaultRows.h"
#include "store/schema/LibrarySchema.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlTransaction.h"

#include <QList>
#include <QPair>

#include <functional>

namespace {

// The stored version read inside the step's transaction; 0 when there is none.
int storedVersion(CLibraryDatabase& database)
{
    return GetSchemaVersion(database);
}

QString versionUpdate(int version)
{
    // Only the row holding the previous version changes: versionUpdate(5) sets 5 where the row
    // holds 4.
    return QStringLiteral("update DBVersion set version = %1 where version = %2;")
        .arg(version)
        .arg(version - 1);
}

// Runs body in a write transaction when the version stored at that moment is from; statements
// that raise roll the step back. The version update to from + 1 comes last.
bool runStep(CLibraryDatabase& database, int from, const std::function<void()>& body)
{
    // A transaction that could not be opened makes the step fail without reading anything.
    SqlTransaction transaction(database.db());
    if (!transaction.active())
        return false;
    try {
        // Read inside the transaction. A mismatch, e.g. stored 5 when from is 1, commits the empty
        // transaction and returns its result, so the caller goes on to the next step.
        if (storedVersion(database) != from)
            return transaction.commit();
        body();
        LibraryConnection(database).Execute(versionUpdate(from + 1));
    } catch (const CppSQLite3Exception&) {
        // Any statement that raised, the version update included, undoes the whole step, so the
        // version stays at from.
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

// ALTER TABLE ... ADD only for a column the table lacks: a step cut short by an older program may
// have added some of its columns already.
void addColumn(CLibraryDatabase& database, const char* table, const char* column, const char* alterSql)
{
    // HasColumn also gives false on an error; the ALTER then runs, and if it raises, the step is
    // rolled back.
    if (!HasColumn(database, QString::fromLatin1(table), QString::fromLatin1(column)))
        LibraryConnection(database).Execute(QString::fromUtf8(alterSql));
}

int typeCount(CLibraryDatabase& database, const QString& name)
{
    return LibraryConnection(database).QueryInt(
        BoundSql(QStringLiteral("SELECT COUNT(*) FROM FExtensions WHERE Name = ?;"), {name}));
}

QList<int> typeIds(CLibraryDatabase& database, const QString& name)
{
    QList<int> ids;
    // Ordered by id, so the first entry is the lowest id, the row UpgradeToVersion7 keeps.
    CppSQLite3Query query = LibraryConnection(database).Query(
        BoundSql(QStringLiteral("SELECT idFExtension FROM FExtensions WHERE Name = ? ORDER BY idFExtension;"),
                 {name}));
    for (; !query.Eof(); query.NextRow())
        ids.append(query.ColumnInt(0));
    return ids;
}

// Moves the files and watched-folder links of one type to another.
void moveTypeUsers(CLibraryDatabase& database, int from, int to)
{
    // Files are repointed first; the FExtensions row of from is left for the caller to delete or
    // keep.
    LibraryConnection(database).Execute(
        QStringLiteral("UPDATE Files SET FExtensions_idFExtension = %1 WHERE FExtensions_idFExtension = %2;")
            .arg(to)
            .arg(from));
    // OR IGNORE skips a link whose folder already has to, which the primary key would reject. E.g.
    // folder 3 linked to 12 and 10, moving 12 to 10, keeps (3, 12), and the DELETE below removes
    // it.
    LibraryConnection(database).Execute(
        QStringLiteral("UPDATE OR IGNORE WFolders_has_FExtensions SET FExtensions_idFExtension = %1 "
                       "WHERE FExtensions_idFExtension = %2;")
            .arg(to)
            .arg(from));
    LibraryConnection(database).Execute(
        QStringLiteral("DELETE FROM WFolders_has_FExtensions WHERE FExtensions_idFExtension = %1;")
            .arg(from));
}

} // namespace

int GetSchemaVersion(CLibraryDatabase& database)
{
    try {
        // The first column of DBVersion's row; a missing table raises and gives 0, the value that
        // makes UpgradeLibrarySchema create the table.
        return LibraryConnection(database).QueryInt(QStringLiteral("select * from DBVersion"));
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

bool CreateVersionTable(CLibraryDatabase& database)
{
    SqlTransaction transaction(database.db());
    if (!transaction.active())
        return false;
    try {
        if (!HasTable(database, QStringLiteral("DBVersion")))
            LibraryConnection(database).Execute(QStringLiteral("CREATE TABLE DBVersion (version INTEGER);"));
        // An empty version table counts as version 1.
        if (LibraryConnection(database).QueryInt(QStringLiteral("select count(*) from DBVersion")) == 0)
            LibraryConnection(database).Execute(QStringLiteral("insert into DBVersion values (1);"));
    } catch (const CppSQLite3Exception&) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

bool UpgradeToVersion2(CLibraryDatabase& database)
{
    // Ten WFolders columns in pairs, a Use flag beside each value.
    return runStep(database, 1, [&] {
        addColumn(database, "WFolders", "UseTitle", "ALTER TABLE WFolders ADD UseTitle INTEGER NULL;");
        addColumn(database, "WFolders", "Title", "ALTER TABLE WFolders ADD Title VARCHAR NULL;");
        addColumn(database, "WFolders", "UseAuthor", "ALTER TABLE WFolders ADD  UseAuthor INTEGER NULL;");
        addColumn(database, "WFolders", "Author", "ALTER TABLE WFolders ADD Author VARCHAR NULL");
        addColumn(database, "WFolders", "UseSubject", "ALTER TABLE WFolders ADD UseSubject INTEGER NULL;");
        addColumn(database, "WFolders", "Subject", "ALTER TABLE WFolders ADD Subject VARCHAR NULL;");
        addColumn(database, "WFolders", "UseCategories",
                  "ALTER TABLE WFolders ADD UseCategories INTEGER NULL;");
        addColumn(database, "WFolders", "Categories", "ALTER TABLE WFolders ADD Categories VARCHAR NULL;");
        addColumn(database, "WFolders", "UseComments", "ALTER TABLE WFolders ADD UseComments INTEGER NULL;");
        addColumn(database, "WFolders", "Comments", "ALTER TABLE WFolders ADD Comments VARCHAR NULL;");
    });
}

bool UpgradeToVersion3(CLibraryDatabase& database)
{
    return runStep(database, 2, [&] {
        addColumn(database, "WFolders", "UseTags", "ALTER TABLE WFolders ADD UseTags INTEGER NULL;");
    });
}

bool UpgradeToVersion4(CLibraryDatabase& database)
{
    return runStep(database, 3, [&] {
        addColumn(database, "Collections", "idParentCollection",
                  "ALTER TABLE Collections ADD idParentCollection INTEGER NULL;");
    });
}

bool UpgradeToVersion5(CLibraryDatabase& database)
{
    return runStep(database, 4, [&] {
        // The created-new flag is set by CreateLibrarySchema in this run, so a library that
        // existed before gets no default collections, yet the version still moves to 5 because the
        // lambda returns normally.
        if (!database.createdNew())
            return;
        for (const char* collection : DefaultCollectionNames()) {
            const QString name = QString::fromUtf8(collection);
            // A collection already present under that name is left alone.
            CppSQLite3Query existing = LibraryConnection(database).Query(
                BoundSql(QStringLiteral("select * from Collections where Name = ?;"), {name}));
            if (!existing.Eof())
                continue;
            existing.Finalize();
            // Fills idCollection by AUTOINCREMENT, then Name, no Created date, and -1 in
            // idParentCollection, the column version 4 added.
            LibraryConnection(database).Execute(
                BoundSql(QStringLiteral("insert into Collections values (NULL, ?, NULL, ?)"), {name, -1}));
        }
    });
}

bool UpgradeToVersion6(CLibraryDatabase& database)
{
    return runStep(database, 5, [&] {
        QList<QPair<int, QString>> dotted;
        {
            // The dotted names are gathered in their own scope, so the query over FExtensions is
            // closed before rows of that table are renamed or deleted.
            CppSQLite3Query query =
                LibraryConnection(database).Query(QStringLiteral("select * from FExtensions"));
            for (; !query.Eof(); query.NextRow()) {
                const QString name = query.ColumnText(1);
                if (name.contains(QLatin1Char('.')))
                    dotted.append({query.ColumnInt(0), name});
            }
        }
        for (const auto& [id, name] : dotted) {
            // The text after the last dot: ".pdf" gives "pdf", "tar.gz" gives "gz", and a name
            // ending in a dot gives an empty text and is skipped.
            const QString bare = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
            if (bare.isEmpty())
                continue;
            // The count is taken per entry, after earlier renames. Rows 4 and 9 both named ".pdf"
            // with no "pdf" row: row 4 becomes "pdf", row 9's users move to row 4, and the DELETE
            // below drops row 9.
            if (typeCount(database, bare) == 0) {
                // No bare row to fold into: a ".pdf" becomes "pdf" and keeps its files; a name
                // such as "tar.gz" is a type of its own and stays.
                if (name.startsWith(QLatin1Char('.')))
                    LibraryConnection(database).Execute(
                        BoundSql(QStringLiteral("UPDATE FExtensions SET Name = ? WHERE idFExtension = ?;"),
                                 {bare, id}));
                continue;
            }
            const int bareId = LibraryConnection(database).QueryInt(
                BoundSql(QStringLiteral("SELECT idFExtension FROM FExtensions WHERE Name = ?;"), {bare}));
            if (bareId == id)
                continue;
            moveTypeUsers(database, id, bareId);
        }
        // Every name that still starts with a dot is removed last, after its files and folder
        // links have moved to the bare row.
        LibraryConnection(database).Execute(QStringLiteral("DELETE FROM FExtensions WHERE Name LIKE '.%'"));
    });
}

bool UpgradeToVersion7(CLibraryDatabase& database)
{
    return runStep(database, 6, [&] {
        for (const DefaultFileType& type : Version7FileTypes()) {
            const QString name = QString::fromUtf8(type.name);
            const QList<int> ids = typeIds(database, name);
            if (ids.isEmpty()) {
                LibraryConnection(database).Execute(
                    BoundSql(QStringLiteral("insert into FExtensions values (NULL, ?, ?, NULL, ?)"),
                             {name, QString::fromUtf8(type.description), type.group}));
                continue;
            }
            // Older programs inserted these types again on every open; keep the first row.
            for (qsizetype i = 1; i < ids.size(); ++i) {
                // E.g. ids 5, 20 and 31 move the users of 20 and 31 to 5 and delete rows 20 and
                // 31.
                moveTypeUsers(database, ids[i], ids[0]);
                LibraryConnection(database).Execute(
                    QStringLiteral("DELETE FROM FExtensions WHERE idFExtension = %1;").arg(ids[i]));
            }
        }
    });
}

bool UpgradeToVersion8(CLibraryDatabase& database)
{
    // No statements: the step only moves the stored version from 7 to 8.
    return runStep(database, 7, [] {});
}

bool UpgradeToVersion9(CLibraryDatabase& database)
{
    return runStep(database, 8, [&] {
        const int n = LibraryConnection(database).QueryInt(
            QStringLiteral("SELECT COUNT(*) FROM FExtensions WHERE Name = 'bat';"));
        // An existing bat row only gets its description; a missing one is inserted with group 7.
        if (n != 0)
            LibraryConnection(database).Execute(
                QStringLiteral("UPDATE FExtensions SET Desc = 'Windows Batch File' where Name = 'bat';"));
        else
            LibraryConnection(database).Execute(
                BoundSql(QStringLiteral("INSERT INTO FExtensions VALUES (NULL, ?, ?, NULL, ?)"),
                         {QStringLiteral("bat"), QStringLiteral("Windows Batch File"), 7}));
        LibraryConnection(database).Execute(
            QStringLiteral("UPDATE FExtensions SET Desc = 'Zip Archive' where Name = 'zip';"));
    });
}

bool UpgradeToVersion10(CLibraryDatabase& database)
{
    return runStep(database, 9, [&] {
        // Made only when missing, so a table left by an earlier run is kept as it is.
        if (!HasTable(database, QStringLiteral("AddedFiles")))
            LibraryConnection(database).Execute(
                QStringLiteral("Create Table AddedFiles (idAddedFile INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "FileID INTEGER NULL, FileName VARCHAR NULL, CreatedHi INTEGER NULL, "
                               "CreatedLo INTEGER NULL)"));
    });
}

bool UpgradeLibrarySchema(CLibraryDatabase& database)
{
    const int version = GetSchemaVersion(database);
    // A negative version, or one at or above the program's version, leaves nothing to upgrade, and
    // true is returned.
    if (version < 0 || version >= kLibrarySchemaVersion)
        return true;
    // Version 0 means no readable DBVersion; after CreateVersionTable it holds 1, and the steps
    // start from UpgradeToVersion2.
    if (version == 0 && !CreateVersionTable(database))
        return false;
    using Step = bool (*)(CLibraryDatabase&);
    static constexpr Step steps[] = {UpgradeToVersion2, UpgradeToVersion3, UpgradeToVersion4,
                                     UpgradeToVersion5, UpgradeToVersion6, UpgradeToVersion7,
                                     UpgradeToVersion8, UpgradeToVersion9, UpgradeToVersion10};
    // The first step that fails ends the loop. The result stays true either way, so only a failed
    // CreateVersionTable gives false.
    for (Step step : steps) {
        if (!step(database))
            break;
    }
    return true;
}
