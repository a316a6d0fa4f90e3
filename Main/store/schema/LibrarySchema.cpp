/*
 * Creates and inspects the library's tables and keeps its link tables, each statement going
 * through a short-lived LibraryConnection on one CLibraryDatabase. CreateLibrarySchema walks
 * kTables in order and tries each CREATE. When a table is new it fills it: Collections sets the
 * created-new flag, WFolders_has_Tags brings the default file types, groups and tags, and SetInfo
 * brings its settings rows. The link functions pair a select with an insert or delete, map the
 * outcome to 2, 1 or 0, and catch every CppSQLite3Exception so none reaches the caller.
 * HasEveryLibraryTable, HasTable and HasColumn read sqlite_master or table_info and treat a read
 * error as absence.
 */
#include "store/schema/LibrarySchema.h"

#include "store/files/DataFolder.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryDefaultRows.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlText.h"
#include "store/sql/SqlTransaction.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace {

// The order is the creation order, and CreateLibrarySchema depends on it. Tags, FExtensions and
// MFilters come before WFolders_has_Tags, so the default rows inserted when that table is created
// have all three tables to go into; SetInfo comes last.
const QList<LibraryTableDefinition> kTables = {
    {"Collections",
     "CREATE TABLE Collections (idCollection INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR NULL, "
     "Created DATE NULL);"},
    {"Files",
     "CREATE TABLE Files (idFile INTEGER PRIMARY KEY AUTOINCREMENT, Path VARCHAR NOT NULL, Name VARCHAR NOT "
     "NULL, "
     "SizeHi INTEGER, SizeLo INTEGER, CreatedHi INTEGER, CreatedLo INTEGER, ModifiedHi INTEGER, ModifiedLo "
     "INTEGER, AccessedHi INTEGER, AccessedLo INTEGER, Attributes INTEGER, Title VARCHAR NULL, Subject "
     "VARCHAR "
     "NULL, Author VARCHAR NULL, Category VARCHAR NULL, Comments VARCHAR NULL, AddedHi INTEGER, AddedLo "
     "INTEGER, "
     "TarnFlags INTEGER, FExtensions_idFExtension INTEGER, Created_TmStmp VARCHAR NULL, Modified_TmStmp "
     "VARCHAR "
     "NULL, Accessed_TmStmp VARCHAR NULL, Added_TmStmp VARCHAR NULL );"},
    {"Tags",
     "CREATE TABLE Tags (idTag INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR NULL, Created DATE NULL);"},
    {"Collections_has_Files",
     "CREATE TABLE Collections_has_Files (Collections_idCollection INTEGER NOT NULL, "
     "Files_idFile INTEGER NOT NULL, PRIMARY KEY(Collections_idCollection, Files_idFile));"},
    {"Files_has_Tags",
     "CREATE TABLE Files_has_Tags (Files_idFile INTEGER NOT NULL, Tags_idTag INTEGER NOT NULL, "
     "PRIMARY KEY(Files_idFile, Tags_idTag));"},
    {"FExtensions",
     "CREATE TABLE FExtensions (idFExtension INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR NULL, "
     "Desc VARCHAR NULL, Created DATE NULL, MFilters_idMfilter INTEGER NULL);"},
    {"MFilters", "CREATE TABLE MFilters (idMFilter INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR NULL, "
                 "Created DATE NULL);"},
    {"WFolders",
     "CREATE TABLE WFolders (idWFolder INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR NULL, Path "
     "VARCHAR NOT NULL, IncludeSubfolders INTEGER, AllFileType INTEGER, Collections_idCollection "
     "INTEGER, Frequency INTEGER);"},
    {"WFolders_has_FExtensions", "CREATE TABLE WFolders_has_FExtensions (WFolders_idWFolder INTEGER NOT "
                                 "NULL, FExtensions_idFExtension INTEGER "
                                 "NOT NULL, PRIMARY KEY(WFolders_idWFolder, FExtensions_idFExtension));"},
    {"WFolders_has_Tags",
     "CREATE TABLE WFolders_has_Tags (WFolders_idWFolder INTEGER NOT NULL, Tags_idTag INTEGER "
     "NOT NULL, PRIMARY KEY(WFolders_idWFolder, Tags_idTag));"},
    {"SmartCollections",
     "CREATE TABLE SmartCollections (idSmartColl INTEGER PRIMARY KEY AUTOINCREMENT, Name "
     "VARCHAR NOT NULL, LimitToBool INTEGER, LimitToStr VARCHAR NULL, LimitToCombo INTEGER);"},
    {"Conditions", "CREATE TABLE Conditions (idCondition INTEGER PRIMARY KEY AUTOINCREMENT, Field INTEGER, "
                   "Condition INTEGER, Value VARCHAR);"},
    {"SmartCollections_has_Conditions",
     "CREATE TABLE SmartCollections_has_Conditions (SmartCollections_idSmartColl INTEGER NOT NULL, "
     "Conditions_idCondition INTEGER NOT NULL, PRIMARY KEY(SmartCollections_idSmartColl, "
     "Conditions_idCondition));"},
    {"SetInfo",
     "CREATE TABLE SetInfo (id INTEGER PRIMARY KEY AUTOINCREMENT, InfoName VARCHAR NOT NULL, Value "
     "VARCHAR NOT NULL);"},
};

// Translates under the CLibraryDatabase context, so these texts share that context's translations.
QString trText(const char* text)
{
    return QCoreApplication::translate("CLibraryDatabase", text);
}

// Runs a CREATE; false when it failed (the table exists).
bool tryCreate(CLibraryDatabase& database, const char* sql)
{
    // Any CppSQLite3Exception counts as failure, so an existing table and any other error both
    // give false, and the caller treats the table as not new.
    try {
        LibraryConnection(database).Execute(QString::fromUtf8(sql));
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// Gets the data subfolder from the host; an empty result is treated as fatal: an error message is
// shown and the host's fatalExit is called.
QString folderOrExit(IStoreHost& host, const QString& sub)
{
    const QString folder = GetAppDataFolder(host, sub);
    if (folder.isEmpty()) {
        host.message(trText("获取工作区路径是错误"), QStringLiteral("Pellam Document"), IStoreHost::Error);
        host.fatalExit(0);
    }
    return folder;
}

void insertSetInfoRows(CLibraryDatabase& database, IStoreHost& host)
{
    // Fixed ids 1 to 4 give each setting a known row. An exception ends the remaining inserts and
    // is swallowed, so rows already inserted stay and CreateLibrarySchema goes on.
    try {
        LibraryConnection(database).Execute(
            QStringLiteral("insert into SetInfo values (1, 'isRepository', 'NO')"));
        // Each new library gets its own workspace folder: the Workspace data folder plus a
        // generated name and a slash, e.g. F/Workspace/ gives F/Workspace/<generated>/.
        const QString workspace =
            folderOrExit(host, QStringLiteral("Workspace/")) + MakeGuidName() + QLatin1Char('/');
        LibraryConnection(database).Execute(
            BoundSql(QStringLiteral("insert into SetInfo values (2, 'Workspace', ?)"), {workspace}));
        // The repository folder takes the database's name where the workspace takes a generated
        // one.
        const QString repository =
            folderOrExit(host, QStringLiteral("Repository/")) + database.name() + QLatin1Char('/');
        LibraryConnection(database).Execute(
            BoundSql(QStringLiteral("insert into SetInfo values (3, 'Repository', ?)"), {repository}));
        LibraryConnection(database).Execute(
            QStringLiteral("insert into SetInfo values (4, 'WorkspaceType', '2')"));
    } catch (const CppSQLite3Exception&) {
    }
}

// "select" that tells whether a link row exists; raises on a database error.
bool rowExists(CLibraryDatabase& database, const QString& sql)
{
    // The query is only stepped to its first row; Eof at once means no match.
    CppSQLite3Query query = LibraryConnection(database).Query(sql);
    return !query.Eof();
}

// Selecting first lets an existing link give 2 without an insert that the link table's primary key
// would reject; an error in either statement gives 0.
int addLink(CLibraryDatabase& database, const QString& select, const QString& insert)
{
    try {
        if (rowExists(database, select))
            return 2;
        LibraryConnection(database).Execute(insert);
        return 1;
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

} // namespace

// The static list itself, by reference.
const QList<LibraryTableDefinition>& LibraryTableDefinitions()
{
    return kTables;
}

// Each row is its own statement. The first one that raises stops all three loops and gives 0,
// while rows already written stay unless an enclosing transaction is rolled back.
int InsertDefaultRows(CLibraryDatabase& database)
{
    try {
        for (const DefaultFileType& type : DefaultFileTypes()) {
            // FExtensions columns in order: the id left to AUTOINCREMENT, name, description, no
            // creation date, then the type's group number.
            LibraryConnection(database).Execute(
                BoundSql(QStringLiteral("insert into FExtensions values (NULL, ?, ?, NULL, ?)"),
                         {QString::fromUtf8(type.name), QString::fromUtf8(type.description), type.group}));
        }
        // Groups keep the ids given in DefaultTypeGroups instead of AUTOINCREMENT ones.
        for (const DefaultTypeGroup& group : DefaultTypeGroups()) {
            LibraryConnection(database).Execute(
                BoundSql(QStringLiteral("insert into MFilters values (?, ?, NULL)"),
                         {group.id, QString::fromUtf8(group.name)}));
        }
        // Tags get AUTOINCREMENT ids in the order DefaultTagNames lists them.
        for (const char* tag : DefaultTagNames()) {
            LibraryConnection(database).Execute(BoundSql(
                QStringLiteral("insert into Tags values (NULL, ?, NULL)"), {QString::fromUtf8(tag)}));
        }
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
    return 1;
}

bool CreateLibrarySchema(CLibraryDatabase& database, IStoreHost& host)
{
    std::unique_ptr<IStoreProgress> progress = host.beginProgress(QStringLiteral("Pellam Document"), 12);
    progress->setText(trText("正在创建/加载数据库"));

    // All or nothing: a crash must never leave tables without their default rows. A complete
    // library needs no write lock: its CREATEs fail while they are prepared, and no program
    // removes a table, so the answer cannot change before they run.
    std::optional<SqlTransaction> transaction;
    // A failed read of the table list also gives false here, so the transaction is taken then as
    // well.
    if (!HasEveryLibraryTable(database))
        transaction.emplace(database.db());
    for (qsizetype i = 0; i < kTables.size(); ++i) {
        const LibraryTableDefinition& table = kTables[i];
        // On a library that already has the table, the CREATE raises, so no rows are inserted and
        // the flag is not set; only tables created in this run are filled.
        const bool created = tryCreate(database, table.createSql);
        if (created) {
            const QLatin1String name(table.name);
            // Collections is the first table, so the flag means this run made the library's tables
            // from nothing or from a file lacking that table.
            if (name == QLatin1String("Collections"))
                database.setCreatedNew(1);
            else if (name == QLatin1String("WFolders_has_Tags"))
                InsertDefaultRows(database);
            else if (name == QLatin1String("SetInfo"))
                insertSetInfoRows(database, host);
        }
        // One step after each table but the last; three more follow after the loop.
        if (i < kTables.size() - 1)
            progress->step();
    }
    // Without a transaction, each CREATE and insert has already taken effect on its own. With one,
    // the whole new schema and its rows become visible together here.
    if (transaction)
        transaction->commit();
    for (int i = 0; i < 3; ++i)
        progress->step();
    // The result does not depend on any step's outcome.
    return true;
}

int AddFileToCollection(CLibraryDatabase& database, int collectionId, int fileId)
{
    // Both statements are built with the ids formatted into the text, not bound.
    return addLink(
        database,
        QStringLiteral("select * from Collections_has_Files where (Collections_idCollection = %1 and "
                       "Files_idFile = %2);")
            .arg(collectionId)
            .arg(fileId),
        QStringLiteral("insert into Collections_has_Files values (%1, %2);")
            .arg(quint32(collectionId))
            .arg(quint32(fileId)));
}

int RemoveFileFromCollection(CLibraryDatabase& database, int collectionId, int fileId)
{
    try {
        // Unlike the add functions, a missing link gives 2 here, before any delete runs.
        if (!rowExists(database,
                       QStringLiteral("select * from Collections_has_Files where (Collections_idCollection "
                                      "= %1 and Files_idFile = %2);")
                           .arg(collectionId)
                           .arg(fileId)))
            return 2;
        LibraryConnection(database).Execute(
            QStringLiteral("delete from Collections_has_Files where (Collections_idCollection = %1 and "
                           "Files_idFile = %2);")
                .arg(collectionId)
                .arg(fileId));
        return 1;
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

int AddTagToFile(CLibraryDatabase& database, int fileId, int tagId)
{
    // Files_Has_Tags finds the table created as Files_has_Tags, since SQLite compares table names
    // without letter case.
    return addLink(
        database,
        QStringLiteral("select * from Files_Has_Tags where (Files_idFile = %1 and Tags_idTag = %2);")
            .arg(fileId)
            .arg(tagId),
        QStringLiteral("insert into Files_Has_Tags values (%1, %2);")
            .arg(quint32(fileId))
            .arg(quint32(tagId)));
}

int RemoveTagFromFile(CLibraryDatabase& database, int fileId, int tagId)
{
    try {
        if (!rowExists(database,
                       QStringLiteral("select * from Files_Has_Tags where (Files_idFile = %1 and Tags_idTag "
                                      "= %2);")
                           .arg(fileId)
                           .arg(tagId)))
            return 0;
        LibraryConnection(database).Execute(
            QStringLiteral("delete from Files_Has_Tags where (Files_idFile = %1 and Tags_idTag = %2);")
                .arg(fileId)
                .arg(tagId));
        return 1;
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

int AddTagToWatchedFolder(CLibraryDatabase& database, int watchedFolderId, int tagId)
{
    return addLink(
        database,
        QStringLiteral("select * from WFolders_Has_Tags where (WFolders_idWFolder = %1 and Tags_idTag = %2);")
            .arg(watchedFolderId)
            .arg(tagId),
        QStringLiteral("insert into WFolders_Has_Tags values (%1, %2);")
            .arg(quint32(watchedFolderId))
            .arg(quint32(tagId)));
}

int AddExtensionToWatchedFolder(CLibraryDatabase& database, int watchedFolderId, int typeId)
{
    return addLink(database,
                   QStringLiteral("select * from WFolders_has_FExtensions where (WFolders_idWFolder = %1 and "
                                  "FExtensions_idFExtension = %2);")
                       .arg(watchedFolderId)
                       .arg(typeId),
                   QStringLiteral("insert into WFolders_has_FExtensions values (%1, %2);")
                       .arg(quint32(watchedFolderId))
                       .arg(quint32(typeId)));
}

int RemoveAllTagsOfFile(CLibraryDatabase& database, int fileId)
{
    try {
        // Deleting no rows is not an error, so a file without tags also gives 1.
        LibraryConnection(database).Execute(
            QStringLiteral("delete from Files_Has_Tags where Files_idFile = %1;").arg(fileId));
        return 1;
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

bool HasEveryLibraryTable(CLibraryDatabase& database)
{
    QStringList present;
    try {
        // sqlite_master lists every table in the file, including any the program does not create;
        // extra tables do not change the answer.
        CppSQLite3Query query = LibraryConnection(database).Query(
            QStringLiteral("select name from sqlite_master where type = 'table';"));
        for (; !query.Eof(); query.NextRow())
            present << query.ColumnText(0);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    // Each of the fourteen names must appear, compared without letter case as SQLite does; an
    // empty database lists nothing and gives false.
    return std::all_of(kTables.begin(), kTables.end(), [&](const LibraryTableDefinition& table) {
        return present.contains(QLatin1String(table.name), Qt::CaseInsensitive);
    });
}

void CreateLibraryIndexes(CLibraryDatabase& database)
{
    struct Index
    {
        const char* name;
        const char* statement;
    };
    static const Index indexes[] = {
        // The file list's collections column looks the links up by file; the table's own key
        // starts with the collection, so without this index every row of the list would scan all
        // links.
        {"Collections_has_Files_byFile",
         "CREATE INDEX IF NOT EXISTS Collections_has_Files_byFile ON Collections_has_Files (Files_idFile);"},
        // A file by its name whatever its letter case: the rule that keeps writes off a row's file looks
        // rows up by name.
        {"Files_byLowerName", "CREATE INDEX IF NOT EXISTS Files_byLowerName ON Files (lower(Name));"},
        // A path's rows, and the rows below a folder a rescan reads, without a walk over every file.
        {"Files_byPath", "CREATE INDEX IF NOT EXISTS Files_byPath ON Files (Path);"},
        // A value clicked in the browser pane's first columns: its files without a walk over every
        // file, and the pane's values in order.
        {"Files_byAuthor", "CREATE INDEX IF NOT EXISTS Files_byAuthor ON Files (Author);"},
        {"Files_byCategory", "CREATE INDEX IF NOT EXISTS Files_byCategory ON Files (Category);"},
        {"Files_bySubject", "CREATE INDEX IF NOT EXISTS Files_bySubject ON Files (Subject);"},
        // The browser pane's file types of the whole library: a lookup per type, not a walk over
        // every file.
        {"Files_byFileType",
         "CREATE INDEX IF NOT EXISTS Files_byFileType ON Files (FExtensions_idFExtension);"},
        // A tag's files: the table's own key starts with the file.
        {"Files_has_Tags_byTag",
         "CREATE INDEX IF NOT EXISTS Files_has_Tags_byTag ON Files_has_Tags (Tags_idTag, Files_idFile);"},
    };
    // Each index is looked up by its exact name first, so an existing one runs no CREATE and needs
    // no write. Errors are caught per index, so one that cannot be made, as on a read-only
    // library, does not stop the rest.
    for (const Index& index : indexes) {
        try {
            if (LibraryConnection(database).QueryInt(BoundSql(
                    QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?;"),
                    {QString::fromLatin1(index.name)})) == 0)
                LibraryConnection(database).Execute(QString::fromLatin1(index.statement));
        } catch (const CppSQLite3Exception&) {
        }
    }
}

bool HasTable(CLibraryDatabase& database, const QString& table)
{
    try {
        // collate nocase makes 'dbversion' find DBVersion; a query error counts as no table.
        return LibraryConnection(database).QueryInt(
                   BoundSql(QStringLiteral("select count(*) from sqlite_master where type = "
                                           "'table' and name = ? collate nocase;"),
                            {table})) > 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool HasColumn(CLibraryDatabase& database, const QString& table, const QString& column)
{
    try {
        // table_info gives one row per column, with its name in column 1. An unknown table gives
        // no rows and so false, as an error does.
        CppSQLite3Query query = LibraryConnection(database).Query(
            QStringLiteral("PRAGMA table_info('%1');").arg(EscapeQuotes(table)));
        for (; !query.Eof(); query.NextRow()) {
            if (query.ColumnText(1).compare(column, Qt::CaseInsensitive) == 0)
                return true;
        }
    } catch (const CppSQLite3Exception&) {
    }
    return false;
}
