#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeFixture.h"

#include <QDir>

#include <gtest/gtest.h>

// File names that carry what a formatter could take for its own placeholders, as downloaded
// names often do ("%2C" for a comma, "%3A" for a colon).
namespace {

const QStringList kNames = {QStringLiteral("%1.txt"), QStringLiteral("a%2Cb.txt"),
                            QStringLiteral("x%3Ay.txt"), QStringLiteral("100%.txt")};

enum class Road
{
    Drop,        // the list of paths the user dropped or chose
    FolderImport // a folder gathered and imported
};

struct PercentCase
{
    const char* name;
    int repositoryFlag;
    Road road;
};

class PercentNames : public IntakeFixture, public testing::WithParamInterface<PercentCase>
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        if (HasFatalFailure())
            return;
        context.repositoryFlag = GetParam().repositoryFlag;
        info.context = &context;
        info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
        for (const QString& name : kNames)
            sources << make(QStringLiteral("in/") + name, name.toUtf8());
    }

    int importOnce()
    {
        if (GetParam().road == Road::Drop && GetParam().repositoryFlag == 0) {
            CTFiles record(&context);
            return AddFiles(record, nullptr, sources, nullptr);
        }
        QStringList paths = sources;
        if (GetParam().road == Road::FolderImport) {
            paths.clear();
            EXPECT_TRUE(GatherFilesForImport(files.filePath(QStringLiteral("in")), true, paths, host));
        }
        return ImportFilesToRepository(paths, nullptr, info, true);
    }

    RepositoryInfo info;
    QStringList sources;
};

} // namespace

TEST_P(PercentNames, AreAddedFoundAndReimportedExactlyOnce)
{
    EXPECT_EQ(importOnce(), kNames.size());
    EXPECT_EQ(count(QStringLiteral("Files")), kNames.size());
    QStringList names = rows(QStringLiteral("select Name from Files order by Name"));
    QStringList expected = kNames;
    expected.sort();
    EXPECT_EQ(names, expected);

    CTFiles record(&context);
    if (GetParam().repositoryFlag) {
        // Each source is recorded under its own name, so the next pass knows it.
        QStringList recorded = rows(QStringLiteral("select FileName from AddedFiles order by FileName"));
        QStringList sorted = sources;
        sorted.sort();
        EXPECT_EQ(recorded, sorted);
        EXPECT_EQ(QDir(info.folder).entryList(QDir::Files).size(), kNames.size());
    } else {
        for (const QString& source : sources)
            EXPECT_GT(record.FindIDByPath(source), 0) << source.toStdString();
    }

    // The second pass over the same unchanged files adds and copies nothing.
    EXPECT_EQ(importOnce(), 0);
    EXPECT_EQ(count(QStringLiteral("Files")), kNames.size());
    if (GetParam().repositoryFlag)
        EXPECT_EQ(QDir(info.folder).entryList(QDir::Files).size(), kNames.size());
}

INSTANTIATE_TEST_SUITE_P(Intake, PercentNames,
                         testing::Values(PercentCase{"DirectDrop", 0, Road::Drop},
                                         PercentCase{"DirectFolderImport", 0, Road::FolderImport},
                                         PercentCase{"RepositoryDrop", 1, Road::Drop},
                                         PercentCase{"RepositoryFolderImport", 1, Road::FolderImport}),
                         [](const testing::TestParamInfo<PercentCase>& info) {
                             return std::string(info.param.name);
                         });
