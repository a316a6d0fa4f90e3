/*
 * Checks which folders IsRepositoryFolderAllowed accepts for repository copies. It accepts folders
 * strictly below the data Repository folder, judged after .. and links are resolved, and folders
 * approved through ApproveRepositoryFolder together with their sub-folders. SetUp points
 * XDG_DATA_HOME at a temporary directory before StandardDataFolder is asked, so the root lies
 * inside that directory.
 */
#include "store/files/RepositoryFolder.h"
#include "store/host/StoreHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RepositoryFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        root = StandardDataFolder(QStringLiteral("Repository/"));
        ASSERT_FALSE(root.isEmpty());
    }
    QTemporaryDir dir;
    QString root;
    DefaultStoreHost host;
};

TEST_F(RepositoryFolderTest, OnlyFoldersBelowTheDataRepositoryAreAllowed)
{
    struct Case
    {
        QString folder;
        bool allowed;
    };
    const QString outside = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(outside);
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("link")));
    // A child is allowed with or without a trailing slash. The root itself, its parent, a .. climb
    // into a sibling, a link leading out of the root, an absolute outside path, a relative path
    // and an empty string are all refused.
    const Case cases[] = {
        {root + QStringLiteral("Lib/"), true},        {root + QStringLiteral("Lib"), true},
        {root + QStringLiteral("new/deeper/"), true}, {root, false},
        {root + QStringLiteral("../"), false},        {root + QStringLiteral("Lib/../../Workspace/"), false},
        {root + QStringLiteral("link/"), false}, // a link out of the root
        {outside + QStringLiteral("/"), false},       {QStringLiteral("/etc/"), false},
        {QStringLiteral("Repository/Lib/"), false},   {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRepositoryFolderAllowed(c.folder, host), c.allowed) << c.folder.toStdString();
}

TEST_F(RepositoryFolderTest, AFolderTheUserChoseIsAllowedWithItsSubFolders)
{
    const QString chosen = dir.filePath(QStringLiteral("My Repo/"));
    EXPECT_FALSE(IsRepositoryFolderAllowed(chosen, host));
    ASSERT_TRUE(ApproveRepositoryFolder(chosen));
    // Approving the same folder again also succeeds.
    ASSERT_TRUE(ApproveRepositoryFolder(chosen)); // twice is fine
    EXPECT_TRUE(IsRepositoryFolderAllowed(chosen, host));
    EXPECT_TRUE(IsRepositoryFolderAllowed(chosen + QStringLiteral("sub/"), host));
    // A sibling whose name only begins with the chosen folder's name is not inside it, so
    // comparing string prefixes alone would not pass this case.
    EXPECT_FALSE(IsRepositoryFolderAllowed(dir.filePath(QStringLiteral("My Repo2/")), host));
    EXPECT_FALSE(IsRepositoryFolderAllowed(chosen + QStringLiteral("../"), host));
}

} // namespace
