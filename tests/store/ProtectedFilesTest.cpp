// The one rule of every road that writes over or removes a file by path: never the databases this
// process holds, the program's own settings and watch databases, nor a row's file, in whatever
// spelling; and a replacing write leaves its target as it was until it succeeds.

#include "store/dbfiles/ProtectedFiles.h"
#include "StoreTestSupport.h"
#include "store/dbfiles/LibraryBackup.h"
#include "store/dbfiles/PathIdentity.h"
#include "store/dbfiles/ReplacingWrite.h"
#include "store/tables/RowFileRefusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class ProtectedFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.open());
        folder = library.folder() + QStringLiteral("/");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(GlobalSettingsDatabasePath()).absolutePath() +
                                  QStringLiteral("/Workspace")));
        write(GlobalSettingsDatabasePath(), "settings");
        ASSERT_TRUE(QFile::link(library.path(), folder + QStringLiteral("link.twk")));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));
        write(folder + QStringLiteral("row.txt"), "row");
        write(folder + QStringLiteral("foreign.txt"), "foreign");
        ASSERT_EQ(RunScript(library.db(), QStringLiteral("insert into Files (idFile, Path, Name) values "
                                                         "(7, '%1row.txt', 'row.txt');")
                                              .arg(folder)),
                  QString());
    }

    TempLibrary library;
    QString folder;
};

TEST_F(ProtectedFilesTest, EverySpellingOfAKeptFileIsRefusedAndNamed)
{
    struct Case
    {
        const char* name;
        QString path;
        // A word the refusal holds; null when the path may be written.
        const char* expected;
    };
    const QString dataFolder = QFileInfo(GlobalSettingsDatabasePath()).absolutePath() + QStringLiteral("/");
    const Case cases[] = {
        {"open library", library.path(), "正在打开的文件库"},
        {"through a link", folder + QStringLiteral("link.twk"), "正在打开的文件库"},
        {"through dir/..", folder + QStringLiteral("sub/../") + QFileInfo(library.path()).fileName(),
         "正在打开的文件库"},
        {"its journal", library.path() + QStringLiteral("-wal"), "正在打开的文件库"},
        {"global settings", GlobalSettingsDatabasePath(), "全局设置"},
        {"global settings via dir/..", dataFolder + QStringLiteral("Workspace/../DefaultLibrary.twk"),
         "全局设置"},
        {"watch database, not made yet", WatchDatabasePath(), "监视数据库"},
        {"another row's file", folder + QStringLiteral("row.txt"), "row.txt"},
        {"another row's file via dir/..", folder + QStringLiteral("sub/../row.txt"), "row.txt"},
        {"a foreign file", folder + QStringLiteral("foreign.txt"), nullptr},
        {"nothing there", folder + QStringLiteral("new.txt"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = WriteTargetRefusal(&library.db(), c.path);
        if (!c.expected) {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.expected))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(c.path))) << refusal.toStdString();
    }
    // The row being written itself is no other row.
    EXPECT_EQ(WriteTargetRefusal(&library.db(), folder + QStringLiteral("row.txt"), 7), QString());
    // Without the library only the row's file may be written.
    EXPECT_EQ(WriteTargetRefusal(nullptr, folder + QStringLiteral("row.txt")), QString());
}

TEST_F(ProtectedFilesTest, TwoSpellingsOfOneFileHaveOneIdentity)
{
    const PathIdentity direct = PathIdentity::of(library.path());
    EXPECT_EQ(direct, PathIdentity::of(folder + QStringLiteral("link.twk")));
    EXPECT_EQ(PathIdentity::of(folder + QStringLiteral("sub/../new.twk")),
              PathIdentity::of(folder + "new.twk"));
    EXPECT_FALSE(direct == PathIdentity::of(folder + QStringLiteral("foreign.txt")));
    EXPECT_FALSE(PathIdentity() == PathIdentity());
}

TEST_F(ProtectedFilesTest, AReplacingWriteTouchesTheTargetOnlyWhenItSucceeds)
{
    const QString target = folder + QStringLiteral("foreign.txt");
    write(target + QStringLiteral(".part"), "not ours");
    {
        ReplacingWrite given(target);
        ASSERT_TRUE(given.open());
        write(given.temporaryPath(), "half");
        // Given up: the target keeps its bytes and no temporary file stays.
    }
    EXPECT_EQ(readAll(target), QByteArray("foreign"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
              QStringList());

    ASSERT_TRUE(CopyFileReplacing(folder + QStringLiteral("row.txt"), target));
    EXPECT_EQ(readAll(target), QByteArray("row"));
    // No fixed name beside the target was used.
    EXPECT_EQ(readAll(target + QStringLiteral(".part")), QByteArray("not ours"));

    // A kept file is never replaced, even by a caller that did not ask.
    const QByteArray settings = readAll(GlobalSettingsDatabasePath());
    EXPECT_FALSE(CopyFileReplacing(target, GlobalSettingsDatabasePath()));
    EXPECT_EQ(readAll(GlobalSettingsDatabasePath()), settings);
    const QByteArray libraryBytes = readAll(library.path());
    EXPECT_FALSE(CopyFileReplacing(target, folder + QStringLiteral("link.twk")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("link.twk")).isSymLink());
    EXPECT_EQ(readAll(library.path()).size(), libraryBytes.size());

    // Nor by a consistent copy of a database, which removes its target's journals first.
    EXPECT_FALSE(CopyLibraryFile(library.path(), GlobalSettingsDatabasePath()));
    EXPECT_EQ(readAll(GlobalSettingsDatabasePath()), settings);

    // Missing source: nothing written, nothing left.
    EXPECT_FALSE(CopyFileReplacing(folder + QStringLiteral("none.txt"), target));
    EXPECT_EQ(readAll(target), QByteArray("row"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
              QStringList());
}

} // namespace
