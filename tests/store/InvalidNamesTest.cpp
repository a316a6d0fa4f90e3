// Names that are not valid UTF-8 on disk: every road refuses them by name and stores nothing.

#include "store/intake/FileIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/RepositoryInfo.h"

#include "FileTreeSupport.h"
#include "IntakeFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each value selects how the folder listing is handed to FileIntake: InPlace and Unattended go
// through addInPlace, DirectImport and RepositoryImport through importSources.
enum class Road
{
    InPlace,
    DirectImport,
    RepositoryImport,
    Unattended,
};

// One parameter set. The label becomes the test name, and interactive says whether a closing
// failure message is expected in host.messages.
struct NamesCase
{
    const char* label;
    Road road;
    bool interactive;
};

class InvalidNamesTest : public IntakeFixture, public ::testing::WithParamInterface<NamesCase>
{};

TEST_P(InvalidNamesTest, RefusedByNameNothingStored)
{
    const NamesCase& c = GetParam();
    TestFiles::RawNamedFiles raw(files.path());
    // Each make returns false when the file system will not create the raw name. The case is then
    // skipped rather than failed, since no bad name exists to test.
    if (!raw.make("bad\xff.txt") || !raw.make("bad\xfe.txt"))
        GTEST_SKIP() << "the file system refuses names that are not UTF-8";
    make(QStringLiteral("good.txt"));
    // The folder listing, as every road gets it.
    QStringList paths;
    // Every road gets its paths from the same listing as real intake uses, so the bad names reach
    // the intake code unchanged.
    ASSERT_TRUE(GatherFilesForImport(files.path(), false, paths, host));
    paths.sort();
    // Two bad names plus good.txt.
    ASSERT_EQ(paths.size(), 3);

    RepositoryInfo info;
    info.context = &context;
    info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/names/"));
    // Only the RepositoryImport road sets the repository flag.
    context.repositoryFlag = c.road == Road::RepositoryImport ? 1 : 0;
    IntakeRun run = c.road == Road::Unattended ? IntakeRun::Unattended() : IntakeRun::Interactive();
    // The quiet cases turn off failure reporting, and the interactive check further down then
    // expects no message.
    if (!c.interactive)
        run.reportFailures = false;
    run.showInformationDialogs = false;
    FileIntake intake(context, nullptr, run);
    // Cleared so the message check sees only what this intake run produced.
    host.messages.clear();
    const IntakeResult result = c.road == Road::InPlace || c.road == Road::Unattended
                                    ? intake.addInPlace(paths)
                                    : intake.importSources(paths, info);

    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.known, 0) << "never merged with another";
    EXPECT_EQ(result.failed, 2);
    ASSERT_EQ(result.failures.size(), 2);
    // Both bad names carry an invalid byte at the same place, so both show up with U+FFFD and
    // share one displayed path. Each failure line must start with it.
    const QString shown = files.filePath(QStringLiteral("bad\uFFFD.txt"));
    for (const QString& line : result.failures) {
        EXPECT_TRUE(line.startsWith(shown)) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("UTF-8"))) << line.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("select Name from Files")), QStringList{QStringLiteral("good.txt")});
    // Only the import roads record the one good file in AddedFiles; the in-place roads record
    // none.
    EXPECT_EQ(count(QStringLiteral("AddedFiles")),
              c.road == Road::InPlace || c.road == Road::Unattended ? 0 : 1);
    if (c.road == Road::RepositoryImport) {
        // Exactly one file lands in the repository folder, so neither bad name was written there.
        EXPECT_EQ(QDir(info.folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    if (c.interactive) {
        ASSERT_EQ(host.messages.size(), 1);
        // With failures reported, one message opens with the count of two and names the shown
        // path.
        EXPECT_TRUE(host.messages.first().startsWith(QStringLiteral("有 2 个文件未能添加到文件库。")));
        EXPECT_TRUE(host.messages.first().contains(shown));
    }
}

// There are five cases. QuietRepositoryImport differs from RepositoryImport only in having
// interactive set to false.
INSTANTIATE_TEST_SUITE_P(EveryRoad, InvalidNamesTest,
                         ::testing::Values(NamesCase{"InPlace", Road::InPlace, true},
                                           NamesCase{"DirectImport", Road::DirectImport, true},
                                           NamesCase{"RepositoryImport", Road::RepositoryImport, true},
                                           NamesCase{"QuietRepositoryImport", Road::RepositoryImport, false},
                                           NamesCase{"Unattended", Road::Unattended, false}),
                         [](const ::testing::TestParamInfo<NamesCase>& info) {
                             return std::string(info.param.label);
                         });

// The closing message names the first failures and counts the rest.
TEST_F(IntakeFixture, FailureMessageNamesTheFirstFilesAndCountsTheRest)
{
    QStringList paths;
    for (int i = 0; i < 13; ++i)
        paths << files.filePath(QStringLiteral("bad%1\uFFFD.txt").arg(i, 2, 10, QLatin1Char('0')));
    FileIntake intake(context, nullptr, IntakeRun::Interactive());
    host.messages.clear();
    const IntakeResult result = intake.addInPlace(paths);
    EXPECT_EQ(result.failed, 13);
    ASSERT_EQ(host.messages.size(), 1);
    const QString& text = host.messages.first();
    // Paths 0 to 9 are named in the message and path 10 is not, so ten names are listed and 13 −
    // 10 = 3 are only counted.
    EXPECT_TRUE(text.contains(paths.at(9)));
    EXPECT_FALSE(text.contains(paths.at(10)));
    EXPECT_TRUE(text.contains(QStringLiteral("另有 3 个文件未能添加。"))) << text.toStdString();
}

} // namespace
