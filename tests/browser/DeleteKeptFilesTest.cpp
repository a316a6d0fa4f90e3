// Deleting rows of a repository-mode library sends their files to the trash, except a file no
// write may remove: the open library's own database or the program's settings that a row names
// (a library from elsewhere can name anything). Those keep their file and their row.

#include "ViewFixture.h"

#include "command/CommandIds.h"
#include "store/dbfiles/ProtectedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(DeleteKeptFilesTest, ARowNamingAnOpenDatabaseKeepsItsFileAndRow)
{
    ViewFixture fixture;
    const QString settings = GlobalSettingsDatabasePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    ASSERT_TRUE(CreateFixtureLibrary(settings));
    const QString plain = fixture.dir.path() + "/plain.txt";
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain");
    }
    fixture.Execute("update SetInfo set Value = 'YES' where InfoName = 'isRepository'");
    fixture.Add(FixtureFile{fixture.libraryPath, "Projects.twk"});
    fixture.Add(FixtureFile{fixture.dir.path() + "/sub/../Projects.twk", "again.twk"});
    fixture.Add(FixtureFile{settings, "DefaultLibrary.twk"});
    fixture.Add(FixtureFile{plain, "plain.txt"});
    ASSERT_TRUE(fixture.Open());
    QDir().mkpath(fixture.dir.path() + "/sub");
    ASSERT_EQ(fixture.doc->EntryCount(), 4);

    fixture.storeHost.answer = IStoreHost::Yes;
    fixture.List()->SelectRows({0, 1, 2, 3});
    fixture.view->RouteCommand(Cmd::DeleteFiles);

    EXPECT_TRUE(QFileInfo(fixture.libraryPath).size() > 0);
    EXPECT_TRUE(QFileInfo::exists(settings));
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_EQ(fixture.doc->EntryCount(), 3);
    ASSERT_EQ(fixture.storeHost.messages.size(), 1);
    const QString message = fixture.storeHost.messages.first();
    EXPECT_TRUE(message.contains("Projects.twk")) << message.toStdString();
    EXPECT_TRUE(message.contains("DefaultLibrary.twk")) << message.toStdString();
}

} // namespace
