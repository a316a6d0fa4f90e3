// Imports killed at many moments: after the next run the library and its repository agree.

#include "store/intake/FileIntake.h"
#include "store/intake/RepositoryCopy.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include "IntakeFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 24;
constexpr int kFilesPerRound = 60;

class IntakeKillTest : public IntakeFixture, public ::testing::WithParamInterface<bool>
{
protected:
    bool repository() const { return GetParam(); }

    void SetUp() override
    {
        IntakeFixture::SetUp();
        if (HasFatalFailure())
            return;
        context.repositoryFlag = repository() ? 1 : 0;
        info.context = &context;
        info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/kill/"));
    }

    QStringList makeRound(int round)
    {
        QStringList paths;
        for (int i = 0; i < kFilesPerRound; ++i)
            paths << make(QStringLiteral("r%1/f%2.txt").arg(round).arg(i), QByteArray(200 + i, 'x'));
        return paths;
    }

    // The import on a connection of its own, as another process of the program would run it.
    static void importInChild(const QString& libraryPath, int repositoryFlag, const QString& folder,
                              const QStringList& sources)
    {
        CLibraryDatabase database;
        if (!database.Open(libraryPath))
            _exit(2);
        DefaultStoreHost quiet;
        LibraryContext child;
        IntakeTest::wire(child, quiet);
        child.database = &database;
        child.libraryPath = libraryPath;
        child.repositoryFlag = repositoryFlag;
        RepositoryInfo childInfo;
        childInfo.context = &child;
        childInfo.SetFolder(folder);
        ImportFilesToRepository(sources, nullptr, childInfo, true);
        _exit(0);
    }

    // Runs the import in a child and kills it after delayMs (or lets it end when negative);
    // returns how long the child ran.
    qint64 runChild(const QStringList& sources, qint64 delayMs)
    {
        QElapsedTimer timer;
        timer.start();
        const pid_t child = fork();
        if (child == 0)
            importInChild(library.path(), context.repositoryFlag, info.folder, sources);
        EXPECT_GT(child, 0);
        if (delayMs >= 0) {
            // The time picks the point of the import to die at: no event marks one from outside.
            usleep(useconds_t(delayMs * 1000));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return timer.elapsed();
    }

    RepositoryInfo info;
};

TEST_P(IntakeKillTest, KilledImportsLeaveOneRowPerFileAfterTheNextRun)
{
    QStringList all;
    // A first round ends on its own and tells how long a round takes.
    QStringList first = makeRound(0);
    all << first;
    const qint64 roundMs = std::max<qint64>(runChild(first, -1), 20);
    for (int round = 1; round <= kRounds; ++round) {
        const QStringList sources = makeRound(round);
        all << sources;
        // Kills spread over the opening of the library, the copies, the commit and the renames.
        runChild(sources, roundMs * round * 3 / (2 * kRounds));
    }
    // The next run: every source once more.
    ImportFilesToRepository(all, nullptr, info, true);

    EXPECT_EQ(rows(QStringLiteral("pragma integrity_check")), QStringList{QStringLiteral("ok")});
    const QStringList paths = rows(QStringLiteral("select Path from Files"));
    EXPECT_EQ(paths.size(), all.size()) << "one row per source";
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size()) << "no path twice";
    EXPECT_EQ(count(QStringLiteral("AddedFiles")), all.size()) << "one source record per source";
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    if (!repository())
        return;
    const QStringList stored = QDir(info.folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(stored.size(), all.size()) << "one repository file per row";
    for (const QString& name : stored) {
        EXPECT_FALSE(IsTemporaryCopyName(name)) << name.toStdString();
        EXPECT_FALSE(name.contains(QStringLiteral("(1)"))) << name.toStdString();
        EXPECT_TRUE(paths.contains(QDir(info.folder).filePath(name))) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, IntakeKillTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return std::string(mode.param ? "Repository" : "Direct");
                         });

// What a killed run leaves is finished or removed by the next one.
TEST(RepositoryRecoveryTest, FinishesCopiesWithRowsAndRemovesTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("copy");
    };
    write(QStringLiteral(".pellam-part-000001_a.txt")); // row stored, rename not done
    write(QStringLiteral(".pellam-part-000002_b.txt")); // killed before its row
    write(QStringLiteral(".pellam-part-000003_c.txt")); // final name there already
    write(QStringLiteral("000003_c.txt"));
    const QSet<QString> withRows{dir.filePath(QStringLiteral("000001_a.txt")),
                                 dir.filePath(QStringLiteral("000003_c.txt"))};
    RepositoryFolderLock lock(dir.path());
    ASSERT_TRUE(lock.exclusive());
    EXPECT_EQ(
        RecoverRepositoryCopies(dir.path(), [&](const QString& path) { return withRows.contains(path); }), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("000001_a.txt"), QStringLiteral("000003_c.txt")}));

    // A second run while the first still copies gets the folder shared only.
    lock.share();
    RepositoryFolderLock second(dir.path());
    EXPECT_FALSE(second.exclusive());
}

} // namespace
