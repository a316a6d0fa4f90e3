/*
 * Checks how library files are recognised before and while they are opened. A parameterised suite
 * builds foreign or damaged files, classifies them with CheckLibraryFile and IsLibraryFile, and
 * opens them with CLibraryDatabase, comparing a byte snapshot of the folder before and after so
 * that any write shows. Further tests cover missing and empty paths, whether Open rebuilds indexes
 * for current or newer schema versions, and how CheckLibraryTrouble tells damage, foreign files, a
 * newer SQLite write format and a read-only folder apart.
 */
#include "store/schema/LibraryFileCheck.h"
#include "SmallDisk.h"
#include "StoreTestSupport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/SchemaUpgrade.h"
#include "store/sql/CppSQLite3DB.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace StoreTest;

namespace {

// Every file of the folder with its bytes, so that a test sees both a change of the file and
// anything left beside it ("-wal", "-shm", "-journal").
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Names map to contents, so equality of two snapshots means no file was added, removed or
    // changed.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        // A directory cannot be opened for reading as a file, so it is recorded by a marker
        // instead of bytes.
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>"));
    }
    return files;
}

// A library made by this program, closed, with its WAL folded in, then changed by the script.
void makeLibrary(const QString& path, const QString& script = {})
{
    {
        // Scoped so that the database is closed and destroyed before the script opens the same
        // file.
        CLibraryDatabase db;
        ASSERT_TRUE(db.Open(path));
        ASSERT_TRUE(db.Close());
    }
    if (!script.isEmpty()) {
        ASSERT_EQ(RunScript(path, script), QString());
    }
    // Leaving WAL mode folds the log into the main file and removes the "-wal" and "-shm" files,
    // so the snapshot starts from one file.
    ASSERT_EQ(RunScript(path, QStringLiteral("PRAGMA journal_mode=DELETE;")), QString());
}

struct ForeignFile
{
    const char* name;
    std::function<void(const QString& path)> make;
    LibraryFileKind kind;
    // Whether Open is expected to succeed on this file; the snapshot check requires that Open
    // writes nothing either way.
    bool opens; // CLibraryDatabase::Open succeeds (without any write)
};

class ForeignFiles : public testing::TestWithParam<ForeignFile>
{};

} // namespace

TEST_P(ForeignFiles, AreReadWithoutAnyWrite)
{
    const ForeignFile& c = GetParam();
    // Under root the owner-only read permission would not stop writes, so this case is skipped.
    if (std::string(c.name) == "ReadOnlyLibrary" && geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    TempLibrary place;
    const QString path = place.folder() + QStringLiteral("/case.twk");
    c.make(path);
    const auto before = snapshot(place.folder());
    // Saved so that write permission can be given back after the checks.
    QFile::Permissions permissions = QFile::permissions(path);

    EXPECT_EQ(CheckLibraryFile(path), c.kind);
    EXPECT_EQ(IsLibraryFile(path), c.kind == LibraryFileKind::Library);
    {
        CLibraryDatabase db;
        EXPECT_EQ(db.Open(path), c.opens);
    }
    // Any file Open created beside the library, or any byte it changed, makes the two snapshots
    // differ.
    EXPECT_EQ(snapshot(place.folder()), before);
    // The ReadOnlyLibrary case leaves a file without write permission; adding WriteOwner back lets
    // the temporary folder be removed with it.
    QFile::setPermissions(path, permissions | QFile::WriteOwner);
}

INSTANTIATE_TEST_SUITE_P(
    LibraryFileCheck, ForeignFiles,
    testing::Values(
        ForeignFile{"OtherProgramsDatabase",
                    [](const QString& p) {
                        ASSERT_EQ(RunScript(p, QStringLiteral("CREATE TABLE notes (id INTEGER, body TEXT);"
                                                              "insert into notes values (1, 'x');")),
                                  QString());
                    },
                    LibraryFileKind::NotLibrary, false},
        ForeignFile{"OnlyAFilesTable",
                    [](const QString& p) {
                        ASSERT_EQ(
                            RunScript(p, QStringLiteral("CREATE TABLE Files (idFile INTEGER, Path TEXT);")),
                            QString());
                    },
                    LibraryFileKind::NotLibrary, false},
        ForeignFile{"NewerVersion",
                    [](const QString& p) {
                        // Version 99 is newer than this program's schema, and one index is
                        // dropped; if Open upgraded or re-indexed the file, the snapshot would
                        // change.
                        makeLibrary(p, QStringLiteral("update DBVersion set version = 99;"
                                                      "DROP INDEX Collections_has_Files_byFile;"));
                    },
                    LibraryFileKind::Library, true},
        ForeignFile{"ReadOnlyLibrary",
                    [](const QString& p) {
                        makeLibrary(p);
                        // Read permission only, so Open must succeed without any write.
                        QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
                    },
                    LibraryFileKind::Library, true},
        ForeignFile{"Truncated",
                    [](const QString& p) {
                        makeLibrary(p);
                        QFile file(p);
                        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                        // Half the file is kept, so the SQLite header remains but the schema pages
                        // are cut.
                        ASSERT_TRUE(file.resize(file.size() / 2));
                    },
                    LibraryFileKind::NotLibrary, false},
        ForeignFile{"RandomBytes",
                    [](const QString& p) {
                        QFile file(p);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        QByteArray bytes(8192, '\0');
                        // A fixed seed gives the same 8192 bytes on every run.
                        QRandomGenerator generator(7);
                        for (char& b : bytes)
                            b = char(generator.bounded(256));
                        file.write(bytes);
                    },
                    LibraryFileKind::NotLibrary, false},
        ForeignFile{"Directory", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); },
                    LibraryFileKind::NotLibrary, false}),
    [](const testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });

// A path with no file is Missing and a zero-length file is Empty; IsLibraryFile is false for both,
// and Open turns the empty file into a new library, after which IsLibraryFile is true.
TEST(LibraryFileCheck, NewPathsAndEmptyFilesMayBecomeLibraries)
{
    TempLibrary place;
    const QString missing = place.folder() + QStringLiteral("/new.twk");
    EXPECT_EQ(CheckLibraryFile(missing), LibraryFileKind::Missing);
    QFile empty(place.folder() + QStringLiteral("/empty.twk"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(CheckLibraryFile(empty.fileName()), LibraryFileKind::Empty);
    EXPECT_FALSE(IsLibraryFile(empty.fileName()));

    CLibraryDatabase db;
    ASSERT_TRUE(db.Open(empty.fileName()));
    EXPECT_EQ(db.createdNew(), 1);
    EXPECT_TRUE(IsLibraryFile(empty.fileName()));
}

namespace {

// The indexes a library of this version gets beside its tables.
const char* const kLibraryIndexes[] = {"Collections_has_Files_byFile",
                                       "Files_byLowerName",
                                       "Files_byPath",
                                       "Files_byAuthor",
                                       "Files_byCategory",
                                       "Files_bySubject",
                                       "Files_byFileType",
                                       "Files_has_Tags_byTag"};

// Builds one DROP INDEX statement per entry of kLibraryIndexes, to be run after the library is
// made.
QString DropLibraryIndexes()
{
    QString script;
    for (const char* index : kLibraryIndexes)
        script += QStringLiteral("DROP INDEX %1;").arg(QLatin1String(index));
    return script;
}

// Counts sqlite_master rows with that name, so the result is 1 when the index exists and 0 when it
// does not.
int IndexCount(CppSQLite3DB& db, const char* index)
{
    return db.QueryInt(
        QStringLiteral("select count(*) from sqlite_master where name = '%1';").arg(QLatin1String(index)));
}

} // namespace

// A file claiming schema version 11 with its indexes dropped opens, keeps version 11 and gets none
// of the indexes back, as read through both GetSchemaVersion and StoredLibraryVersion.
TEST(LibraryFileCheck, ANewerLibraryGetsNoIndex)
{
    TempLibrary place;
    const QString path = place.folder() + QStringLiteral("/newer.twk");
    makeLibrary(path, QStringLiteral("update DBVersion set version = 11;") + DropLibraryIndexes());
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.Open(path));
        EXPECT_EQ(GetSchemaVersion(db), 11);
    }
    CppSQLite3DB check;
    check.openReadOnly(path);
    for (const char* index : kLibraryIndexes)
        EXPECT_EQ(IndexCount(check, index), 0) << index;
    EXPECT_EQ(StoredLibraryVersion(path), 11);
}

// With the version as this program wrote it, Open puts back every index the script dropped.
TEST(LibraryFileCheck, AnUpgradedLibraryGetsTheIndex)
{
    TempLibrary place;
    const QString path = place.folder() + QStringLiteral("/older.twk");
    makeLibrary(path, DropLibraryIndexes());
    CLibraryDatabase db;
    ASSERT_TRUE(db.Open(path));
    for (const char* index : kLibraryIndexes)
        EXPECT_EQ(IndexCount(db.db(), index), 1) << index;
}

namespace {

struct TroubleCase
{
    const char* name;
    std::function<void(const QString& path)> make;
    // The result CheckLibraryTrouble must return for the file that make builds.
    LibraryTrouble trouble;
};

class LibraryTroubles : public testing::TestWithParam<TroubleCase>
{};

// Offset 18 of the SQLite header holds the file-format write version; storing 3 there, above what
// SQLite writes, makes SQLite open the file only for reading, while the schema version is set to
// 12 as well.
void setWriteVersion3(const QString& path)
{
    makeLibrary(path, QStringLiteral("update DBVersion set version = 12;"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(18));
    file.write(QByteArray(1, 3));
}

} // namespace

TEST_P(LibraryTroubles, AreToldApart)
{
    TempLibrary place;
    const QString path = place.folder() + QStringLiteral("/case.twk");
    GetParam().make(path);
    EXPECT_EQ(CheckLibraryTrouble(path), GetParam().trouble);
}

INSTANTIATE_TEST_SUITE_P(
    LibraryFileCheck, LibraryTroubles,
    testing::Values(TroubleCase{"Whole", [](const QString& p) { makeLibrary(p); }, LibraryTrouble::None},
                    TroubleCase{"Missing", [](const QString&) {}, LibraryTrouble::Missing},
                    TroubleCase{"Truncated",
                                [](const QString& p) {
                                    makeLibrary(p);
                                    // Cut to 3000 bytes, the file still starts as a SQLite
                                    // database, so this counts as Damaged rather than NotLibrary.
                                    ASSERT_TRUE(QFile::resize(p, 3000));
                                },
                                LibraryTrouble::Damaged},
                    TroubleCase{"Text",
                                [](const QString& p) {
                                    QFile file(p);
                                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                    // 5000 bytes of 'x' carry no SQLite header at all.
                                    file.write(QByteArray(5000, 'x'));
                                },
                                LibraryTrouble::NotLibrary},
                    TroubleCase{"OtherProgramsDatabase",
                                [](const QString& p) {
                                    ASSERT_EQ(
                                        RunScript(p, QStringLiteral("CREATE TABLE notes (id INTEGER);")),
                                        QString());
                                },
                                LibraryTrouble::NotLibrary},
                    TroubleCase{"NewerFileFormat", setWriteVersion3, LibraryTrouble::NewerFormat},
                    TroubleCase{"NewerSchemaOnly",
                                [](const QString& p) {
                                    // A newer schema version by itself is no trouble; only the
                                    // header's write version is.
                                    makeLibrary(p, QStringLiteral("update DBVersion set version = 12;"));
                                },
                                LibraryTrouble::None}),
    [](const testing::TestParamInfo<TroubleCase>& info) { return std::string(info.param.name); });

// A schema version of 12 still opens writable, takes an insert and keeps its version, while a file
// with a newer write format opens read-only and its rows stay readable.
TEST(LibraryFileCheck, ANewerSchemaTakesWritesANewerFileFormatOnlyReads)
{
    TempLibrary place;
    const QString schema = place.folder() + QStringLiteral("/schema12.twk");
    const QString format = place.folder() + QStringLiteral("/format.twk");
    makeLibrary(schema, QStringLiteral("update DBVersion set version = 12;"));
    setWriteVersion3(format);
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.Open(schema));
        EXPECT_FALSE(db.IsReadOnly());
        db.db().Execute(QStringLiteral("insert into Tags (Name) values ('new');"));
        EXPECT_EQ(GetSchemaVersion(db), 12);
    }
    CLibraryDatabase db;
    ASSERT_TRUE(db.Open(format));
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_GT(db.db().QueryInt(QStringLiteral("select count(*) from Tags;")), 0);
}

TEST(LibraryFileCheck, ALibraryInAReadOnlyFolderIsToldSo)
{
    TempLibrary place;
    const QString folder = place.folder() + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A 1024-sized disk mounted on the folder; without root and mount namespaces it cannot be
    // mounted and the test is skipped.
    SmallDisk disk(folder, 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here (needs root and mount namespaces)";
    const QString path = folder + QStringLiteral("/lib.twk");
    makeLibrary(path);
    // The library already exists on the disk, so the only change is that the folder becomes
    // read-only.
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_EQ(CheckLibraryTrouble(path), LibraryTrouble::ReadOnlyFolder);
}
