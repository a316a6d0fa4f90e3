// A library never takes in its own bookkeeping: its database and journals, a repository copy still
// under its temporary name, a working copy's stamp. Each is refused by name, in both modes.

#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryCopy.h"
#include "store/intake/RepositoryImport.h"
#include "store/schema/SetInfo.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One suite parameter. The label names the gtest instance, and the maker creates the bookkeeping
// file inside the fixture's folders and returns its path.
struct BookkeepingCase
{
    const char* label;
    // The file to offer, made by the case in the fixture's folders.
    std::function<QString(class BookkeepingFilesTest&)> make;
};

// The helpers are public because the case lambdas in the instantiation call them through a fixture
// reference. Each helper returns the path of the file it made.
class BookkeepingFilesTest : public IntakeFixture, public testing::WithParamInterface<BookkeepingCase>
{
public:
    // The library's database path with a suffix appended. An empty suffix gives the database
    // itself, and "-wal" and "-shm" give SQLite's journal files beside it.
    QString libraryFile(const char* suffix) { return library.path() + QLatin1String(suffix); }
    // The workspace setting is stored before the stamp is made, so the stamp lies inside the
    // folder the library knows as its workspace. The setting call is expected to report one row.
    QString workspaceStamp()
    {
        const QString workspace = files.filePath(QStringLiteral("workspace"));
        EXPECT_EQ(SetLibrarySetting(library.db(), QString::fromLatin1(kSettingWorkspace), workspace), 1);
        return make(QStringLiteral("workspace/000001_a.pdf.fdt"));
    }
    QString temporaryCopy() { return make(TemporaryCopyName(QStringLiteral("000007_a.pdf"))); }
    QString file(const QString& name) { return make(name); }

protected:
    // A refusal means all of these hold: nothing was added, the Files table is empty, exactly one
    // message was reported and it names the path, and no question was asked.
    void expectRefused(const QString& path, int added)
    {
        EXPECT_EQ(added, 0);
        EXPECT_EQ(count(QStringLiteral("Files")), 0);
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].contains(path)) << host.messages[0].toStdString();
        EXPECT_TRUE(host.questions.isEmpty()) << "refused without a question";
    }
};

// Lets gtest print a case by its label instead of dumping its bytes.
void PrintTo(const BookkeepingCase& c, std::ostream* os)
{
    *os << c.label;
}

TEST_P(BookkeepingFilesTest, IsRefusedWhereItLies)
{
    const QString path = GetParam().make(*this);
    CTFiles record(&context);
    expectRefused(path, AddFiles(record, nullptr, {path}));
}

TEST_P(BookkeepingFilesTest, IsRefusedIntoTheRepository)
{
    const QString path = GetParam().make(*this);
    // The repository flag is set on the shared context before the import, and the target folder
    // sits under the library's data folder.
    context.repositoryFlag = 1;
    RepositoryInfo info;
    info.context = &context;
    info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
    expectRefused(path, ImportFilesToRepository({path}, nullptr, info, true));
}

// Each case runs through both tests, once in place and once into the repository. Instance names
// come from the labels, such as Files/BookkeepingFilesTest.IsRefusedWhereItLies/OwnWal.
INSTANTIATE_TEST_SUITE_P(
    Files, BookkeepingFilesTest,
    testing::Values(
        BookkeepingCase{"OwnDatabase", [](BookkeepingFilesTest& t) { return t.libraryFile(""); }},
        BookkeepingCase{"OwnWal", [](BookkeepingFilesTest& t) { return t.libraryFile("-wal"); }},
        BookkeepingCase{"OwnShm", [](BookkeepingFilesTest& t) { return t.libraryFile("-shm"); }},
        BookkeepingCase{"TemporaryCopy", [](BookkeepingFilesTest& t) { return t.temporaryCopy(); }},
        BookkeepingCase{"WorkspaceStamp", [](BookkeepingFilesTest& t) { return t.workspaceStamp(); }}),
    [](const testing::TestParamInfo<BookkeepingCase>& info) { return info.param.label; });

// A stamp's name outside the workspace folder is somebody's document.
TEST_F(IntakeFixture, AStampNameElsewhereIsADocument)
{
    // The same workspace setting as in the suite above, but the .fdt file is made under notes/.
    // Its name alone does not cause a refusal, so one file is expected to be added.
    ASSERT_EQ(SetLibrarySetting(library.db(), QString::fromLatin1(kSettingWorkspace),
                                files.filePath(QStringLiteral("workspace"))),
              1);
    CTFiles record(&context);
    EXPECT_EQ(AddFiles(record, nullptr, {make(QStringLiteral("notes/plan.fdt"))}), 1);
}

} // namespace
