/*
 * Tests the scan scheduler against a real watch list and a test library, with XDG_DATA_HOME
 * pointed at a temporary folder. Each test adds watched folders to a library and records the
 * library's mode and state in the watch list. It then reloads the scheduler's folder arrays from
 * that list and runs a pass with ScanTimerProc. It waits for the workers before checking the
 * library's files. Library-change notices from the scheduler are counted in an atomic field.
 */
#include "Assistant/ScanScheduler.h"
#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchDatabase.h"
#include "AssistantHarness.h"
#include "propertyreaders/DocumentPropertyAccess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The scan classes without the program around them.
class ScanSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The earlier value is kept so TearDown can put it back after the test.
        m_savedHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        ASSERT_TRUE(m_watch.OpenWatchDatabase(m_home.filePath(QStringLiteral("watch.twk"))));
        // Each library-change notice is counted, so tests can compare notices with the passes that
        // added files.
        m_environment.libraryChanged = [this](const QString&) { ++m_changes; };
        m_environment.properties = &m_properties;
    }

    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedHome); }

    QTemporaryDir m_home;
    QByteArray m_savedHome;
    WatchDatabase m_watch;
    DocumentPropertyAccess m_properties;
    ScanEnvironment m_environment;
    std::atomic<int> m_changes{0};
};

TEST_F(ScanSchedulerTest, FoldersGoToTheirClassAndOtherFrequenciesNowhere)
{
    TestLibrary library(m_home.filePath(QStringLiteral("a.twk")));
    // Frequencies 0 to 3 are the scan classes, while 5 and -1 fall outside them. Since 0 appears
    // twice, class 0 expects two entries and each other class one.
    for (int frequency : {0, 1, 2, 3, 5, 0, -1})
        ASSERT_GT(library.addWatchedFolder(m_home.filePath(QStringLiteral("w%1").arg(frequency)), frequency),
                  0);
    ASSERT_TRUE(m_watch.SetLibraryState(library.path(), 0, 0)); // closed libraries are scanned too

    ScanScheduler scheduler(m_watch, m_environment);
    ASSERT_TRUE(scheduler.ReloadWatchedFolders());
    EXPECT_EQ(scheduler.entryCount(0), 2);
    EXPECT_EQ(scheduler.entryCount(1), 1);
    EXPECT_EQ(scheduler.entryCount(2), 1);
    EXPECT_EQ(scheduler.entryCount(3), 1);

    // Clearing must empty every one of the kClassCount classes.
    scheduler.ClearWatchedFolderArrays();
    for (int scanClass = 0; scanClass < ScanScheduler::kClassCount; ++scanClass)
        EXPECT_EQ(scheduler.entryCount(scanClass), 0);
}

TEST_F(ScanSchedulerTest, PausedPassesScanNothing)
{
    TestLibrary library(m_home.filePath(QStringLiteral("a.twk")));
    const QString folder = m_home.filePath(QStringLiteral("in"));
    library.addWatchedFolder(folder, 0);
    // The file's time lies a minute back, so the pass treats it as finished.
    WriteSettledFile(folder + QStringLiteral("/a.txt"));
    ASSERT_TRUE(m_watch.SetLibraryState(library.path(), 0, 1));

    ScanScheduler scheduler(m_watch, m_environment);
    ASSERT_TRUE(scheduler.ReloadWatchedFolders());
    // With pause set, the pass must add nothing and send no change notice.
    m_environment.pause = true;
    scheduler.ScanTimerProc(0);
    scheduler.waitForWorkers();
    EXPECT_EQ(library.fileCount(), 0);
    EXPECT_EQ(m_changes, 0);

    m_environment.pause = false;
    // The same scheduler, unpaused, adds the one file and reports one change.
    scheduler.ScanTimerProc(0);
    scheduler.waitForWorkers();
    EXPECT_EQ(library.fileCount(), 1);
    EXPECT_EQ(m_changes, 1);
}

// Names that look like placeholders are stored as they are, so a second pass knows them. They have
// an extension: the repository import leaves files without one alone.
TEST_F(ScanSchedulerTest, NamesWithPercentSignsAreAddedOncePerFolderInBothModes)
{
    const QStringList names = {QStringLiteral("%1.txt"), QStringLiteral("%2C.txt"),
                               QStringLiteral("a%3Ab.txt"), QStringLiteral("100%.txt")};
    // Both modes run. Mode 1 also expects the files in the library's repository folder, while mode
    // 0 checks the stored names in the Files table.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const QString tag = QString::number(mode);
        TestLibrary library(m_home.filePath(QStringLiteral("percent") + tag + QStringLiteral(".twk")));
        ASSERT_TRUE(library.isOpen());
        const QString folder = m_home.filePath(QStringLiteral("percent-in") + tag);
        ASSERT_GT(library.addWatchedFolder(folder, 0), 0);
        for (const QString& name : names)
            WriteSettledFile(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(m_watch.SetLibraryState(library.path(), mode, 1));

        ScanScheduler scheduler(m_watch, m_environment);
        ASSERT_TRUE(scheduler.ReloadWatchedFolders());
        m_environment.pause = false;
        m_changes = 0;
        // The second pass over the same folder must find every name already known. The count
        // therefore stays at four, and only the first pass reports a change.
        for (int pass = 0; pass < 2; ++pass) {
            scheduler.ScanTimerProc(0);
            scheduler.waitForWorkers();
            EXPECT_EQ(library.fileCount(), names.size()) << "pass " << pass;
        }
        EXPECT_EQ(m_changes, 1);
        if (mode == 1)
            EXPECT_EQ(QDir(library.repositoryFolder()).entryList(QDir::Files).size(), names.size());
        else
            EXPECT_EQ(library.queryInt(QStringLiteral("select count(*) from Files where Name in "
                                                      "('%1.txt', '%2C.txt', 'a%3Ab.txt', '100%.txt')")),
                      names.size());
    }
}

} // namespace
