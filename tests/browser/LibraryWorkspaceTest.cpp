// A repository-mode library window: files open through their workspace copies, the list marks
// them, and a released change shows in the row.

#include "ViewFixture.h"

#include "browser/filelist/FileListColumns.h"
#include "browser/filelist/FileSizeText.h"
#include "browser/window/LibrarySettingsCommand.h"
#include "command/CommandIds.h"
#include "organise/LibrarySettingDlg.h"
#include "store/schema/SetInfo.h"
#include "ui/DialogSeams.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceStamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LibraryWorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash lets copy paths below be built by appending a file name.
        workspace = fixture.dir.path() + "/workspace/";
        const QString repository = fixture.dir.path() + "/repository/";
        QDir().mkpath(repository);
        fixture.Execute("update SetInfo set Value = 'YES' where InfoName = 'isRepository'");
        fixture.Execute("update SetInfo set Value = '2' where InfoName = 'WorkspaceType'");
        fixture.Execute(
            QStringLiteral("update SetInfo set Value = '%1' where InfoName = 'Workspace'").arg(workspace));
        repositoryFile = repository + "000001_report.txt";
        ASSERT_TRUE(WriteFile(repositoryFile, "short"));
        FixtureFile file;
        file.path = repositoryFile;
        file.name = "季度报告.txt";
        file.sizeLo = 5;
        // Ids start at 1 here. Tests below use id 1 directly in CopyPath(1), IsInWorkspace(1) and
        // the refreshed list {1}.
        ASSERT_EQ(fixture.Add(file), 1);
        ASSERT_TRUE(fixture.Open());
    }

    // With PELLAM_SCREENSHOTS set (a folder), the window as it is shown now, for a look by eye.
    void Shot(const char* name)
    {
        const QString folder = qEnvironmentVariable("PELLAM_SCREENSHOTS");
        // Without the variable no window is resized or grabbed, so test runs are unchanged.
        if (folder.isEmpty())
            return;
        // Wide enough for the size column.
        fixture.host->resize(1700, 300);
        fixture.host->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    QVariant Cell(int column, int role = Qt::DisplayRole)
    {
        fixture.Model()->CacheHint(0, 0);
        return fixture.Model()->data(fixture.Model()->index(0, column), role);
    }

    ViewFixture fixture;
    QString workspace;
    QString repositoryFile;
};

TEST_F(LibraryWorkspaceTest, OpensThroughTheCopyAndMarksTheRow)
{
    const QImage plain = Cell(0, Qt::DecorationRole).value<QIcon>().pixmap(18, 18).toImage();
    EXPECT_FALSE(Cell(0, FileListModel::CheckedOutRole).toBool());
    // Answers yes to the question asked after the copy is made, so the copy is also opened.
    fixture.storeHost.answer = IStoreHost::Yes;

    fixture.view->OpenFiles({0});

    const QString copy = workspace + "000001_report.txt";
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(fixture.browserHost.opened, QStringList{copy});
    // Exactly one question is asked, and it names the copy's path.
    EXPECT_EQ(fixture.storeHost.questions,
              QStringList{copy + QStringLiteral(" 已添加到工作区，是否立即打开？")});
    EXPECT_TRUE(Cell(0, FileListModel::CheckedOutRole).toBool());
    EXPECT_NE(Cell(0, Qt::DecorationRole).value<QIcon>().pixmap(18, 18).toImage(), plain);
    // Other programs are told to reload the file.
    EXPECT_EQ(fixture.browserHost.refreshedFiles, QList<int>{1});
    Shot("checked-out");

    // Read again after a reload: the mark comes from the workspace.
    fixture.view->RefreshLibraryView();
    EXPECT_TRUE(Cell(0, FileListModel::CheckedOutRole).toBool());
}

TEST_F(LibraryWorkspaceTest, TheReleaseCommandsAskTheWorkspaceAlsoForRowsWhoseTextsAreNotHeld)
{
    // No leaves the copy in the workspace without opening it.
    fixture.storeHost.answer = IStoreHost::No;
    fixture.view->OpenFiles({0});
    fixture.List()->SelectRows({0});
    // Forget runs inside the lambda, so it runs before every query. That includes the queries
    // after RemoveFromWorkspace, so each answer must come from the workspace.
    const auto enabled = [&](int id) {
        // Only the row's id is known, as for a row never shown.
        fixture.doc->Rows().Forget(1);
        return fixture.view->StateOf(id).enabled;
    };
    EXPECT_TRUE(enabled(Cmd::CloseSelectedFile));
    EXPECT_TRUE(enabled(Cmd::RemoveFromWorkspace));
    EXPECT_FALSE(enabled(Cmd::AddToWorkspace));
    ASSERT_TRUE(fixture.view->onCommand(Cmd::RemoveFromWorkspace));
    // The row is selected again before the second round of checks.
    fixture.List()->SelectRows({0});
    EXPECT_FALSE(enabled(Cmd::CloseSelectedFile));
    EXPECT_FALSE(enabled(Cmd::RemoveFromWorkspace));
    EXPECT_TRUE(enabled(Cmd::AddToWorkspace));
}

TEST_F(LibraryWorkspaceTest, ReleasedChangeShowsTheNewSize)
{
    // The cell shows the size stored with the file, formatted the same way as a size of 5.
    EXPECT_EQ(Cell(FileListColumns::Size).toString(), FormatFileSize(0, 5));
    fixture.storeHost.answer = IStoreHost::No;
    fixture.view->OpenFiles({0});
    const QString copy = fixture.view->Workspace().CopyPath(1);
    ASSERT_TRUE(WriteFile(copy, "a good deal longer than before"));
    QFile edited(copy);
    ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
    // The time is set only after the write, because the write itself stamps the copy with the
    // current time.
    ASSERT_TRUE(
        edited.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
    edited.close();
    fixture.List()->SelectRows({0});
    // Yes answers the question about the modified file. Clearing the list leaves only the
    // questions asked by the close.
    fixture.storeHost.answer = IStoreHost::Yes;
    fixture.storeHost.questions.clear();

    Shot("before-release");
    ASSERT_TRUE(fixture.view->onCommand(Cmd::CloseSelectedFile));

    ASSERT_EQ(fixture.storeHost.questions.size(), 1);
    EXPECT_TRUE(fixture.storeHost.questions.first().startsWith(QStringLiteral("季度报告.txt was modified")));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Checked out, restored, removed: each is announced.
    EXPECT_EQ(fixture.browserHost.refreshedFiles, (QList<int>{1, 1, 1}));
    EXPECT_EQ(Cell(FileListColumns::Size).toString(), FormatFileSize(0, 30));
    EXPECT_FALSE(Cell(0, FileListModel::CheckedOutRole).toBool());
    Shot("after-release");
}

TEST_F(LibraryWorkspaceTest, DeletingACheckedOutFileTakesItsCopyBackFirst)
{
    // The copy exists only through OpenFiles; nothing is opened in another program.
    fixture.storeHost.answer = IStoreHost::No; // not opened now
    fixture.view->OpenFiles({0});
    const QString copy = workspace + "000001_report.txt";
    ASSERT_TRUE(QFileInfo::exists(copy));
    fixture.List()->SelectRows({0});
    // Yes confirms the delete.
    fixture.storeHost.answer = IStoreHost::Yes;
    fixture.storeHost.questions.clear();

    fixture.view->RouteCommand(Cmd::DeleteFiles);

    // The single question names the file by its library name, not by the copy's name or the
    // on-disk name.
    EXPECT_EQ(fixture.storeHost.questions, QStringList{"您确定要删除“季度报告.txt”并将其移至回收站吗？"});
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(repositoryFile));
    // The row is gone from the list as well as both files from disk.
    EXPECT_EQ(fixture.doc->EntryCount(), 0);
}

// A library from elsewhere may name its workspace folder where the user keeps files, and its rows
// like them: the commands on such a row never take the user's file for its copy.
TEST_F(LibraryWorkspaceTest, TheUsersFileOfARowsNameIsNeverTouched)
{
    // The folder is made first so a user's file can sit there before any copy exists.
    QDir().mkpath(workspace);
    // Unlike the file from SetUp, this repository file has no id prefix. A copy under the plain
    // name would land on the user's file.
    const QString usersFile = workspace + ".profile";
    ASSERT_TRUE(WriteFile(usersFile, "the user's own"));
    // This local shadows the member of the same name from SetUp.
    const QString repositoryFile = fixture.dir.path() + "/repository/.profile";
    ASSERT_TRUE(WriteFile(repositoryFile, "library file"));
    FixtureFile file;
    file.path = repositoryFile;
    file.name = ".profile";
    const int id = fixture.Add(file);
    fixture.view->RefreshLibraryView();
    // Searches the rows by file id, so the test does not depend on the sort order of the two rows.
    // It returns -1 once the row is gone, and skips rows with no entry.
    auto rowOf = [&] {
        for (int row = 0; row < fixture.doc->EntryCount(); ++row) {
            if (fixture.doc->Entry(row) && fixture.doc->Entry(row)->idFile == id)
                return row;
        }
        return -1;
    };
    // Checks that the user's file keeps its text and gets no stamp files beside it, and that the
    // library file keeps its text.
    auto untouched = [&] {
        EXPECT_EQ(ReadFileBytes(usersFile), "the user's own");
        EXPECT_FALSE(QFileInfo::exists(FindStampPath(usersFile)));
        EXPECT_FALSE(QFileInfo::exists(PropertyStampPath(usersFile)));
        EXPECT_EQ(ReadFileBytes(repositoryFile), "library file");
    };
    ASSERT_GE(rowOf(), 0);
    // Covers every row, since the row being read is not necessarily row 0.
    fixture.Model()->CacheHint(0, fixture.doc->EntryCount() - 1);
    EXPECT_FALSE(
        fixture.Model()->data(fixture.Model()->index(rowOf(), 0), FileListModel::CheckedOutRole).toBool());
    fixture.List()->SelectRows({rowOf()});
    fixture.storeHost.answer = IStoreHost::Yes;
    // Every dialog shown is rejected, so the rename stops at its dialog.
    fixture.storeHost.user.onRun = [](QDialog&) { return int(QDialog::Rejected); };

    fixture.view->RouteCommand(Cmd::RenameFile);
    untouched();
    fixture.List()->SelectRows({rowOf()});
    fixture.view->RouteCommand(Cmd::CloseSelectedFile);
    untouched();
    // Neither the rename nor the close of a row that is not checked out asks anything.
    EXPECT_TRUE(fixture.storeHost.questions.isEmpty());

    // Checked out beside it, under a name of its own; opened, and deleted with the row.
    fixture.view->OpenFiles({rowOf()});
    const QString copy = fixture.view->Workspace().CopyPath(id);
    // The copy takes its own name, so it cannot coincide with the user's file.
    EXPECT_NE(copy, usersFile);
    EXPECT_EQ(ReadFileBytes(copy), "library file");
    EXPECT_FALSE(fixture.browserHost.opened.contains(usersFile));
    untouched();
    fixture.List()->SelectRows({rowOf()});
    fixture.storeHost.questions.clear();
    fixture.view->RouteCommand(Cmd::DeleteFiles);
    // Only the delete confirmation is asked; no release question comes first.
    ASSERT_EQ(fixture.storeHost.questions.size(), 1);
    EXPECT_EQ(rowOf(), -1);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(ReadFileBytes(usersFile), "the user's own");
    EXPECT_FALSE(QFileInfo::exists(FindStampPath(usersFile)));
}

TEST_F(LibraryWorkspaceTest, SettingsChangeWhileTheAssistantIsStoppedAndEveryCopyIsTakenBack)
{
    // A second file with a working copy that the narrowed list does not show.
    const QString second = fixture.dir.path() + "/repository/000002_plan.txt";
    ASSERT_TRUE(WriteFile(second, "plan"));
    FixtureFile file;
    file.path = second;
    file.name = "计划.txt";
    // Id 2 is what the probe's IsInWorkspace(2) checks.
    ASSERT_EQ(fixture.Add(file), 2);
    fixture.view->RefreshLibraryView();
    fixture.storeHost.answer = IStoreHost::No;
    fixture.view->OpenFiles({0, 1});
    CWorkspace& copies = fixture.view->Workspace();
    ASSERT_TRUE(copies.IsInWorkspace(1));
    ASSERT_TRUE(copies.IsInWorkspace(2));
    // The search narrows the list to the first file only, so the second copy can be found only
    // through the workspace.
    fixture.browserHost.search = QStringLiteral("季度");
    fixture.view->RefreshLibraryView();
    ASSERT_EQ(fixture.doc->EntryCount(), 1);

    // What the library holds whenever the assistant is told something.
    CLibraryDatabase& database = fixture.doc->Database();
    auto setting = [&](const char* name) {
        QString value;
        ReadLibrarySetting(database, QString::fromLatin1(name), value);
        return value;
    };
    // Each state the assistant records reads: repository flag, workspace type, and the number of
    // the two files still in the workspace. For example, "YES 2 2" before the change.
    fixture.browserHost.probe = [&] {
        return setting(kSettingIsRepository) + ' ' + setting(kSettingWorkspaceType) + ' ' +
               QString::number(int(copies.IsInWorkspace(1)) + int(copies.IsInWorkspace(2)));
    };
    fixture.browserHost.states.clear();
    DialogSeams seams = StandardDialogSeams(fixture.storeHost);
    // The dialog is filled and accepted as a user would: repository mode off, workspace type index
    // 1.
    fixture.storeHost.user.onRun = [](QDialog& dialog) {
        auto& settings = static_cast<CLibrarySettingDlg&>(dialog);
        settings.repositoryCheck()->setChecked(false);
        settings.workspaceType()->setCurrentIndex(1);
        settings.accept();
        return dialog.result();
    };

    LibrarySettingsCommand::Run(*fixture.view, seams);

    // The stop is announced with the old settings and both copies still present. The start is
    // announced with the new settings and no copies left, so the copy hidden by the search was
    // taken back too.
    EXPECT_EQ(fixture.browserHost.states,
              QStringList({"STOP YES 2 2", "1 0 " + fixture.libraryPath, "START NO 1 0"}));
    EXPECT_FALSE(QFileInfo::exists(workspace + "000001_report.txt"));
    EXPECT_FALSE(QFileInfo::exists(workspace + "000002_plan.txt"));
    EXPECT_EQ(fixture.view->Settings().repositoryFlag, 0);
    EXPECT_EQ(fixture.doc->Context()->repositoryFlag, 0);
    EXPECT_EQ(fixture.doc->Context()->workspaceType, 1);
    EXPECT_EQ(fixture.browserHost.workspaceButtons, 0); // added at opening, taken away now

    // Cancelled: nothing is told and nothing changes.
    fixture.browserHost.states.clear();
    // Cancelling goes through the same Run and must leave the recorded states empty.
    fixture.storeHost.user.onRun = [](QDialog&) { return int(QDialog::Rejected); };
    LibrarySettingsCommand::Run(*fixture.view, seams);
    EXPECT_TRUE(fixture.browserHost.states.isEmpty());
}

} // namespace
