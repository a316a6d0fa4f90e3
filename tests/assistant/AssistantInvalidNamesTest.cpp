// The assistant's scans meet names that are not valid UTF-8: refused by name in the log, nothing
// stored, in both library modes.

#include "Assistant/AssistantIntake.h"
#include "Assistant/FolderScan.h"
#include "Assistant/WatchedFolderEntry.h"
#include "propertyreaders/DocumentPropertyAccess.h"

#include "FileTreeSupport.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Every message text the handler receives is added here, so the test can count the lines that name
// the refused files; it is cleared just before the scan.
QStringList g_log;

// Drops the message type and context and keeps only the text; it is installed only around the
// AddWatchedFolderFiles call.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

class AssistantInvalidNamesTest : public ::testing::TestWithParam<int>
{};

TEST_P(AssistantInvalidNamesTest, RefusedByNameNothingStored)
{
    StoreTest::TempLibrary library;
    ASSERT_TRUE(library.open());
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    TestFiles::RawNamedFiles raw(files.path());
    // If the file system will not create either name that is not UTF-8, the test is skipped rather
    // than failed.
    if (!raw.make("bad\xff.txt") || !raw.make("bad\xfe.txt"))
        GTEST_SKIP() << "the file system refuses names that are not UTF-8";
    ASSERT_TRUE(raw.make("good.txt"));

    const std::atomic_bool pause{false};
    DocumentPropertyAccess properties;
    QStringList paths;
    ASSERT_TRUE(CollectFolderFiles(files.path(), false, paths, pause));
    CTWatchedFolder_Entry entry;
    // The parameter is 0 or 1; the suite's name function calls 1 "Repository" and 0 "Direct".
    entry.mode = GetParam();
    entry.lib = library.path();
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLog);
    const int added = AddWatchedFolderFiles(entry, library.db(),
                                            library.home().dataFolder() + QStringLiteral("Repository/names/"),
                                            paths, properties, pause);
    // The earlier handler is restored straight after the call, so later output no longer goes into
    // g_log.
    qInstallMessageHandler(previous);

    EXPECT_EQ(added, 1);
    EXPECT_EQ(StoreTest::QueryRows(library.db(), QStringLiteral("select Name from Files")),
              QStringList{QStringLiteral("good.txt")});
    // Both invalid bytes show as U+FFFD, so this one shown path stands for both bad files, and it
    // must appear in exactly two log lines.
    const QString shown = QDir(files.path()).filePath(QStringLiteral("bad\uFFFD.txt"));
    EXPECT_EQ(g_log.filter(shown).size(), 2) << g_log.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothModes, AssistantInvalidNamesTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& mode) {
                             return std::string(mode.param == 1 ? "Repository" : "Direct");
                         });

} // namespace
