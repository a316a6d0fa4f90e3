// A repository-mode library window: files open through their workspace copies, the list marks
// them, and a released change shows in the row.

#include "ViewFixture.h"

#include "CommandIds.h"
#include "FileListColumns.h"
#include "FileSizeText.h"
#include "Workspace.h"
#include "WorkspaceStamp.h"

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

class LibraryWorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
        ASSERT_EQ(fixture.Add(file), 1);
        ASSERT_TRUE(fixture.Open());
    }

    // With PELLAM_SCREENSHOTS set (a folder), the window as it is shown now, for a look by eye.
    void Shot(const char* name)
    {
        const QString folder = qEnvironmentVariable("PELLAM_SCREENSHOTS");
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
    EXPECT_FALSE(Cell(0, CFileListModel::CheckedOutRole).toBool());
    fixture.storeHost.answer = IStoreHost::Yes;

    fixture.view->OpenFiles({0});

    const QString copy = workspace + "000001_report.txt";
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(fixture.browserHost.opened, QStringList{copy});
    EXPECT_EQ(fixture.storeHost.questions,
              QStringList{copy + QStringLiteral(" 已添加到工作区，是否立即打开？")});
    EXPECT_TRUE(Cell(0, CFileListModel::CheckedOutRole).toBool());
    EXPECT_NE(Cell(0, Qt::DecorationRole).value<QIcon>().pixmap(18, 18).toImage(), plain);
    // Other programs are told to reload the file.
    EXPECT_EQ(fixture.browserHost.refreshedFiles, QList<int>{1});
    Shot("checked-out");

    // Read again after a reload: the mark comes from the workspace.
    fixture.view->RefreshLibraryView();
    EXPECT_TRUE(Cell(0, CFileListModel::CheckedOutRole).toBool());
}

TEST_F(LibraryWorkspaceTest, ReleasedChangeShowsTheNewSize)
{
    EXPECT_EQ(Cell(FileListColumns::Size).toString(), FormatFileSize(0, 5));
    fixture.storeHost.answer = IStoreHost::No;
    fixture.view->OpenFiles({0});
    const QString copy = fixture.view->Workspace().CopyPath(1);
    ASSERT_TRUE(WriteFile(copy, "a good deal longer than before"));
    QFile edited(copy);
    ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        edited.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
    edited.close();
    fixture.List()->SelectRows({0});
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
    EXPECT_FALSE(Cell(0, CFileListModel::CheckedOutRole).toBool());
    Shot("after-release");
}

} // namespace
