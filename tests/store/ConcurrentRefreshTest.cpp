// Several unattended runs refresh the same changed files at once, each on its own connection:
// they wait for each other's write lock, and no file fails.

#include "store/intake/FileIntake.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"

#include "IntakeFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Four threads refresh 300 files together, repeated over three rounds of changes.
constexpr int kRuns = 4;
constexpr int kFiles = 300;
constexpr int kRounds = 3;

TEST_F(IntakeFixture, ConcurrentRefreshRunsWaitForTheLockAndFailNoFile)
{
    QStringList paths;
    for (int i = 0; i < kFiles; ++i)
        paths << make(QStringLiteral("f%1.txt").arg(i));
    // The first intake adds every file in place before any concurrent run.
    ASSERT_EQ(FileIntake(context, nullptr, IntakeRun::Unattended()).addInPlace(paths).added, kFiles);

    for (int round = 0; round < kRounds; ++round) {
        // Appending changes each file, so every round has changed files to refresh.
        for (const QString& path : std::as_const(paths)) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("more");
        }
        std::vector<IntakeResult> results(kRuns);
        std::vector<std::thread> runs;
        for (int run = 0; run < kRuns; ++run) {
            runs.emplace_back([&, run] {
                // Each thread opens its own connection to the library's path. If that fails, its
                // result stays default-built.
                CLibraryDatabase database;
                if (!database.Open(library.path()))
                    return;
                DefaultStoreHost quiet;
                LibraryContext own;
                IntakeTest::wire(own, quiet);
                own.database = &database;
                own.libraryPath = library.path();
                // Each run starts at another file, so the runs cross each other.
                QStringList order = paths.mid(run * kFiles / kRuns) + paths.mid(0, run * kFiles / kRuns);
                results[size_t(run)] = FileIntake(own, nullptr, IntakeRun::Unattended()).addInPlace(order);
            });
        }
        for (std::thread& run : runs)
            run.join();
        for (int run = 0; run < kRuns; ++run) {
            const IntakeResult& result = results[size_t(run)];
            EXPECT_EQ(result.failed, 0) << "round " << round << " run " << run << ": "
                                        << result.failures.mid(0, 3).join(QStringLiteral("; ")).toStdString();
            // Each file was either refreshed by this run or found already known, for example after
            // another run refreshed it first. Together they cover all 300.
            EXPECT_EQ(result.refreshed + result.known, kFiles) << "round " << round << " run " << run;
        }
    }
    // The concurrent runs only refreshed rows: the table still holds exactly one row per file.
    EXPECT_EQ(count(QStringLiteral("Files")), kFiles);
}

} // namespace
