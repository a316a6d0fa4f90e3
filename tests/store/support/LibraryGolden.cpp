#include "LibraryGolden.h"

#include "StoreTestSupport.h"

namespace StoreTest {

namespace {

// The CREATE texts as written by the program; SQLite stores them without the final ";".
QString stored(QString create)
{
    if (create.endsWith(QLatin1Char(';')))
        create.chop(1);
    return create;
}

QString table(const char* name, const QString& sql)
{
    return QStringLiteral("table|%1|%1|%2").arg(QLatin1String(name), sql);
}

QString autoIndex(const char* tableName)
{
    return QStringLiteral("index|sqlite_autoindex_%1_1|%1|<null>").arg(QLatin1String(tableName));
}

} // namespace

QStringList ExpectedSchemaRows()
{
    const QString wfolders = QStringLiteral(
        "CREATE TABLE WFolders (idWFolder INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR NULL, Path "
        "VARCHAR NOT NULL, IncludeSubfolders INTEGER, AllFileType INTEGER, Collections_idCollection "
        "INTEGER, Frequency INTEGER, UseTitle INTEGER NULL, Title VARCHAR NULL, UseAuthor INTEGER NULL, "
        "Author VARCHAR NULL, UseSubject INTEGER NULL, Subject VARCHAR NULL, UseCategories INTEGER "
        "NULL, Categories VARCHAR NULL, UseComments INTEGER NULL, Comments VARCHAR NULL, UseTags "
        "INTEGER NULL)");
    QStringList rows = {
        table("Collections",
              QStringLiteral("CREATE TABLE Collections (idCollection INTEGER PRIMARY KEY "
                             "AUTOINCREMENT, Name VARCHAR NULL, Created DATE NULL, idParentCollection "
                             "INTEGER NULL)")),
        table(
            "Files",
            stored(QStringLiteral(
                "CREATE TABLE Files (idFile INTEGER PRIMARY KEY AUTOINCREMENT, Path VARCHAR NOT NULL, Name "
                "VARCHAR "
                "NOT NULL, SizeHi INTEGER, SizeLo INTEGER, CreatedHi INTEGER, CreatedLo INTEGER, ModifiedHi "
                "INTEGER, ModifiedLo INTEGER, AccessedHi INTEGER, AccessedLo INTEGER, Attributes INTEGER, "
                "Title "
                "VARCHAR NULL, Subject VARCHAR NULL, Author VARCHAR NULL, Category VARCHAR NULL, Comments "
                "VARCHAR "
                "NULL, AddedHi INTEGER, AddedLo INTEGER, TarnFlags INTEGER, FExtensions_idFExtension "
                "INTEGER, "
                "Created_TmStmp VARCHAR NULL, Modified_TmStmp VARCHAR NULL, Accessed_TmStmp VARCHAR NULL, "
                "Added_TmStmp VARCHAR NULL );"))),
        table("Tags", stored(QStringLiteral(
                          "CREATE TABLE Tags (idTag INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR "
                          "NULL, Created DATE NULL);"))),
        table("Collections_has_Files",
              stored(QStringLiteral(
                  "CREATE TABLE Collections_has_Files (Collections_idCollection INTEGER NOT NULL, "
                  "Files_idFile INTEGER NOT NULL, PRIMARY KEY(Collections_idCollection, "
                  "Files_idFile));"))),
        table("Files_has_Tags",
              stored(QStringLiteral(
                  "CREATE TABLE Files_has_Tags (Files_idFile INTEGER NOT NULL, Tags_idTag INTEGER "
                  "NOT NULL, PRIMARY KEY(Files_idFile, Tags_idTag));"))),
        table("FExtensions",
              stored(QStringLiteral(
                  "CREATE TABLE FExtensions (idFExtension INTEGER PRIMARY KEY AUTOINCREMENT, Name "
                  "VARCHAR NULL, Desc VARCHAR NULL, Created DATE NULL, MFilters_idMfilter INTEGER "
                  "NULL);"))),
        table("MFilters",
              stored(QStringLiteral("CREATE TABLE MFilters (idMFilter INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Name VARCHAR NULL, Created DATE NULL);"))),
        table("WFolders", wfolders),
        table("WFolders_has_FExtensions",
              stored(QStringLiteral(
                  "CREATE TABLE WFolders_has_FExtensions (WFolders_idWFolder INTEGER NOT NULL, "
                  "FExtensions_idFExtension INTEGER NOT NULL, PRIMARY KEY(WFolders_idWFolder, "
                  "FExtensions_idFExtension));"))),
        table("WFolders_has_Tags",
              stored(QStringLiteral(
                  "CREATE TABLE WFolders_has_Tags (WFolders_idWFolder INTEGER NOT NULL, Tags_idTag "
                  "INTEGER NOT NULL, PRIMARY KEY(WFolders_idWFolder, Tags_idTag));"))),
        table("SmartCollections",
              stored(QStringLiteral(
                  "CREATE TABLE SmartCollections (idSmartColl INTEGER PRIMARY KEY AUTOINCREMENT, "
                  "Name VARCHAR NOT NULL, LimitToBool INTEGER, LimitToStr VARCHAR NULL, "
                  "LimitToCombo INTEGER);"))),
        table("Conditions",
              stored(QStringLiteral(
                  "CREATE TABLE Conditions (idCondition INTEGER PRIMARY KEY AUTOINCREMENT, Field "
                  "INTEGER, Condition INTEGER, Value VARCHAR);"))),
        table("SmartCollections_has_Conditions",
              stored(
                  QStringLiteral("CREATE TABLE SmartCollections_has_Conditions (SmartCollections_idSmartColl "
                                 "INTEGER NOT NULL, Conditions_idCondition INTEGER NOT NULL, "
                                 "PRIMARY KEY(SmartCollections_idSmartColl, Conditions_idCondition));"))),
        table("SetInfo",
              stored(QStringLiteral("CREATE TABLE SetInfo (id INTEGER PRIMARY KEY AUTOINCREMENT, InfoName "
                                    "VARCHAR NOT NULL, Value VARCHAR NOT NULL);"))),
        table("DBVersion", stored(QStringLiteral("CREATE TABLE DBVersion (version INTEGER);"))),
        table("AddedFiles",
              QStringLiteral("CREATE TABLE AddedFiles (idAddedFile INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "FileID INTEGER NULL, FileName VARCHAR NULL, CreatedHi INTEGER NULL, "
                             "CreatedLo INTEGER NULL)")),
        table("sqlite_sequence", QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)")),
        autoIndex("Collections_has_Files"),
        QStringLiteral("index|Collections_has_Files_byFile|Collections_has_Files|CREATE INDEX "
                       "Collections_has_Files_byFile ON Collections_has_Files (Files_idFile)"),
        autoIndex("Files_has_Tags"),
        QStringLiteral("index|Files_byLowerName|Files|CREATE INDEX Files_byLowerName ON Files (lower(Name))"),
        QStringLiteral("index|Files_byPath|Files|CREATE INDEX Files_byPath ON Files (Path)"),
        QStringLiteral("index|Files_byAuthor|Files|CREATE INDEX Files_byAuthor ON Files (Author)"),
        QStringLiteral("index|Files_byCategory|Files|CREATE INDEX Files_byCategory ON Files (Category)"),
        QStringLiteral("index|Files_bySubject|Files|CREATE INDEX Files_bySubject ON Files (Subject)"),
        QStringLiteral("index|Files_byFileType|Files|CREATE INDEX Files_byFileType ON Files "
                       "(FExtensions_idFExtension)"),
        QStringLiteral("index|Files_has_Tags_byTag|Files_has_Tags|CREATE INDEX Files_has_Tags_byTag ON "
                       "Files_has_Tags (Tags_idTag, Files_idFile)"),
        autoIndex("WFolders_has_FExtensions"),
        autoIndex("WFolders_has_Tags"),
        autoIndex("SmartCollections_has_Conditions"),
    };
    rows.sort();
    return rows;
}

QStringList ContentRows(CLibraryDatabase& database)
{
    static const char* const queries[] = {
        "select 'Collections', * from Collections order by idCollection",
        "select 'FExtensions', * from FExtensions order by idFExtension",
        "select 'MFilters', * from MFilters order by idMFilter",
        "select 'Tags', * from Tags order by idTag",
        "select 'SetInfo', id, InfoName from SetInfo order by id",
        "select 'DBVersion', * from DBVersion",
        "select 'Files', * from Files order by idFile",
        "select 'WFolders', * from WFolders order by idWFolder",
        "select 'AddedFiles', * from AddedFiles order by idAddedFile",
        "select 'Collections_has_Files', * from Collections_has_Files order by 2, 3",
        "select 'Files_has_Tags', * from Files_has_Tags order by 2, 3",
        "select 'WFolders_has_FExtensions', * from WFolders_has_FExtensions order by 2, 3",
        "select 'WFolders_has_Tags', * from WFolders_has_Tags order by 2, 3",
        "select 'SmartCollections', * from SmartCollections order by 2",
        "select 'Conditions', * from Conditions order by 2",
        "select 'SmartCollections_has_Conditions', * from SmartCollections_has_Conditions order by 2, 3",
    };
    QStringList rows;
    for (const char* sql : queries)
        rows += QueryRows(database, QString::fromLatin1(sql));
    return rows;
}

} // namespace StoreTest
