// An open library keeps SQLite's locks whatever else the process does with the file (the file
// dialogs that list its folder are tested with the widgets, in tests/ui).

#include "HeldLockChecks.h"
#include "StoreTestSupport.h"
#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/dbfiles/LibraryBackup.h"
#include "store/schema/LibraryFileCheck.h"
#include "store/sql/CppSQLite3DB.h"

#include <gtest/gtest.h>

#include <functional>

using namespace StoreTest;

namespace {

// One way of using the library file from the same process while the library is open. The name also
// names the test instance.
struct Road
{
    const char* name;
    std::function<void(const QString& path, const QString& folder)> run;
};

// Each road runs in its own test instance against a library that holds the probe.
const Road kRoads[] = {
    {"file check", [](const QString& path, const QString&) { EXPECT_TRUE(IsLibraryFile(path)); }},
    {"stored version", [](const QString& path, const QString&) { EXPECT_GT(StoredLibraryVersion(path), 0); }},
    {"read-only connection",
     [](const QString& path, const QString&) {
         CppSQLite3DB db;
         db.openReadOnly(path);
         // A SQLite file begins with this 16-byte header, including its closing NUL, so the length
         // is given explicitly.
         EXPECT_EQ(db.fileHeader(16), QByteArray("SQLite format 3\0", 16));
         db.close();
     }},
    {"second library object",
     [](const QString& path, const QString&) {
         // A second library object opened and closed on the same file as the first.
         CLibraryDatabase again;
         EXPECT_TRUE(again.Open(path));
         EXPECT_TRUE(again.Close());
     }},
    {"backup copy",
     [](const QString& path, const QString& folder) {
         EXPECT_TRUE(CopyLibraryFile(path, folder + QStringLiteral("/copy.twk")));
     }},
    {"scratch copy",
     [](const QString& path, const QString& folder) {
         const QString copy = folder + QStringLiteral("/scratch.twk");
         EXPECT_TRUE(CopyLibraryFile(path, copy, CopyDurability::Scratch));
         // The copy carries the probe's table, and it is still empty.
         EXPECT_EQ(OutsideQuery(copy, QStringLiteral("select count(*) from Probe;")), QStringLiteral("0"));
     }},
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

class HeldLocksTest : public testing::TestWithParam<Road>
{};

TEST_P(HeldLocksTest, OpenLibraryKeepsItsLocksAndItsJournal)
{
    TempLibrary library;
    ASSERT_TRUE(PrepareProbe(library));

    // The road runs between preparing the probe and checking that the locks and journal survived.
    GetParam().run(library.path(), library.folder());

    EXPECT_TRUE(KeepsItsLocksAndJournal(library));
}

INSTANTIATE_TEST_SUITE_P(Roads, HeldLocksTest, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "read-only connection" becomes "readonlyconnection".
                             QString name = QString::fromLatin1(info.param.name);
                             return name.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toStdString();
                         });

TEST(HeldDatabaseFilesTest, AnOpenConnectionNamesItsFileAndJournals)
{
    TempLibrary library;
    ASSERT_TRUE(library.open());
    // The database file and each of its side files count as held while the connection is open.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_TRUE(IsHeldDatabaseFile(library.path() + QLatin1String(suffix))) << suffix;
    EXPECT_FALSE(IsHeldDatabaseFile(library.folder() + QStringLiteral("/other.twk")));
    {
        // A second connection to the same file, opened and closed within this scope.
        CppSQLite3DB reader;
        reader.openReadOnly(library.path());
    }
    EXPECT_TRUE(IsHeldDatabaseFile(library.path())) << "a second connection's close forgot the first";
    library.close();
    // Once the library closes, its file is no longer held.
    EXPECT_FALSE(IsHeldDatabaseFile(library.path()));
}

} // namespace
