/*
 * Checks the metadata derived from folders. FolderTags lists the folder names of a path below the
 * special folder that contains it, comparing whole path components, and FolderSubject is the last
 * of them. Further tests check LoginName against the account database and the special-folder list
 * from StandardSpecialFolders and LoadSpecialFolders. The order of that list matters: folders
 * nested in home come before home itself.
 */
#include "store/properties/AutoMetadata.h"
#include "store/files/SpecialFolders.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Nested folders come first and home last, each ending in '/'.
const QStringList kSpecial = {QStringLiteral("/home/me/Desktop/"), QStringLiteral("/home/me/Documents/"),
                              QStringLiteral("/usr/"), QStringLiteral("/home/me/")};

struct FolderCase
{
    const char* path;
    const char* tags; // joined with "|"
    const char* subject;
};

class FolderTagsTest : public ::testing::TestWithParam<FolderCase>
{};

TEST_P(FolderTagsTest, StripsTheSpecialFolderByWholeComponents)
{
    const FolderCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(FolderTags(path, kSpecial).join(QLatin1Char('|')), QString::fromUtf8(c.tags)) << c.path;
    EXPECT_EQ(FolderSubject(path, kSpecial), QString::fromUtf8(c.subject)) << c.path;
}

// With no special folder every folder name stays, e.g. '/data/Work/Projects/a.doc' gives
// data|Work|Projects and subject Projects; a file directly in a special folder or in the root
// gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTagsTest,
    ::testing::Values(FolderCase{"/data/Work/Projects/a.doc", "data|Work|Projects", "Projects"},
                      FolderCase{"/a.doc", "", ""}, FolderCase{"/home/me/Documents/a.doc", "", ""},
                      FolderCase{"/home/me/Documents/Taxes/2026/a.pdf", "Taxes|2026", "2026"},
                      // Documents2 is not inside Documents: only the home folder is stripped.
                      FolderCase{"/home/me/Documents2/x/a.pdf", "Documents2|x", "x"},
                      FolderCase{"/home/me/Desktop/报告/a.txt", "报告", "报告"},
                      // Above the profile folders: nothing.
                      FolderCase{"/home/a.txt", "", ""},
                      FolderCase{"/home/me/Notes/a:b/c.txt", "Notes|a:b", "a:b"},
                      FolderCase{"/usr/share/doc/x.txt", "share|doc", "doc"}));

TEST(AutoMetadataTest, LoginNameIsTheUsersAccountName)
{
    // getpwuid gives the account entry for the real user id, whose name LoginName must return.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(LoginName(), QString::fromLocal8Bit(entry->pw_name));
}

TEST(SpecialFoldersTest, NestedUserFoldersComeBeforeHome)
{
    // A HOME under the temp folder sets where the derived folders must lie, as read back through
    // QDir::homePath.
    qputenv("HOME", QDir::tempPath().toLocal8Bit() + "/intake-home");
    const QStringList list = StandardSpecialFolders();
    const QString home = QDir::cleanPath(QDir::homePath()) + QLatin1Char('/');
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.last(), home);
    const qsizetype documents = list.indexOf(home + QStringLiteral("Documents/"));
    const qsizetype desktop = list.indexOf(home + QStringLiteral("Desktop/"));
    EXPECT_GE(documents, 0);
    EXPECT_GE(desktop, 0);
    // Desktop must come before Documents, and home must appear exactly once, as the last entry.
    EXPECT_LT(desktop, documents);
    for (const QString& folder : list)
        EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
    EXPECT_EQ(list.count(home), 1);

    // A non-empty list is kept as given; only an empty one is filled with the standard folders.
    QStringList kept = {QStringLiteral("/kept/")};
    LoadSpecialFolders(kept);
    EXPECT_EQ(kept, QStringList{QStringLiteral("/kept/")});
    QStringList empty;
    LoadSpecialFolders(empty);
    EXPECT_EQ(empty, list);
}

TEST(SpecialFoldersTest, InsideFolderComparesWholeComponents)
{
    // A trailing slash on the folder makes no difference, but a prefix ending mid-name, the folder
    // itself, or the same name deeper in the path is not inside.
    EXPECT_TRUE(IsInsideFolder(QStringLiteral("/usr/bin/x"), QStringLiteral("/usr")));
    EXPECT_TRUE(IsInsideFolder(QStringLiteral("/usr/bin/x"), QStringLiteral("/usr/")));
    EXPECT_FALSE(IsInsideFolder(QStringLiteral("/usrdata/x"), QStringLiteral("/usr")));
    EXPECT_FALSE(IsInsideFolder(QStringLiteral("/usr/"), QStringLiteral("/usr")));
    EXPECT_FALSE(IsInsideFolder(QStringLiteral("/home/a/usr/x"), QStringLiteral("/usr")));
}

} // namespace
