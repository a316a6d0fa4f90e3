// A watched folder's files are taken in once, whatever mode the library was in when they came:
// switching the library to the repository and back must not add them again.

#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchedFolderEntry.h"
#include "propertyreaders/DocumentPropertyAccess.h"

#include "StoreTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Backdates the file by an hour so a scan treats it as finished rather than still being written;
// an ASSERT failure here returns only from this helper.
void writeSettled(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("watched");
    file.flush();
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

// One run of passes over the same folder, with the library's mode at each pass.
struct ModeSwitchCase
{
    const char* label;
    std::vector<int> modes; // the library's mode at each pass, the first one adds the files
};

void PrintTo(const ModeSwitchCase& c, std::ostream* os)
{
    *os << c.label;
}

// The property reader the scans use, one per test.
class ModeSwitchTest : public ::testing::TestWithParam<ModeSwitchCase>
{
protected:
    DocumentPropertyAccess properties;
};

// Scans the same two files once per listed mode and requires exactly two rows in Files after every
// pass, so a later pass in another mode adds nothing.
TEST_P(ModeSwitchTest, EveryPassLeavesOneRowPerFile)
{
    StoreTest::TempLibrary library;
    ASSERT_TRUE(library.open());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("watched"));
    QDir().mkpath(folder);
    writeSettled(folder + QStringLiteral("/a.txt"));
    writeSettled(folder + QStringLiteral("/b.pdf"));

    CTWatchedFolder_Entry entry;
    entry.lib = library.path();
    entry.path = folder;
    // Every file type counts, so both the .txt and the .pdf are taken in.
    entry.allFileType = true;
    ScanEnvironment environment;
    environment.pause = false;
    environment.properties = &properties;
    // The same entry is reused across passes; only its mode changes.
    for (size_t pass = 0; pass < GetParam().modes.size(); ++pass) {
        entry.mode = GetParam().modes[pass];
        entry.ScanFolder(environment);
        EXPECT_EQ(StoreTest::QueryRows(library.db(), QStringLiteral("select count(*) from Files")),
                  QStringList{QStringLiteral("2")})
            << "after pass " << pass << " in mode " << entry.mode;
    }
}

// Mode 0 is what the labels call direct and mode 1 the repository.
INSTANTIATE_TEST_SUITE_P(Modes, ModeSwitchTest,
                         testing::Values(ModeSwitchCase{"DirectThenRepository", {0, 1, 1}},
                                         ModeSwitchCase{"DirectToRepositoryAndBack", {0, 1, 0, 1}},
                                         ModeSwitchCase{"RepositoryThenDirect", {1, 0, 0}}),
                         [](const testing::TestParamInfo<ModeSwitchCase>& info) { return info.param.label; });

} // namespace
