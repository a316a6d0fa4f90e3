#include "store/intake/AddFileOptions.h"
#include "AssistantIntake.h"
#include "WatchedFolderEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(WatchedFolderOptionsTest, CarriesTheFolderSettings)
{
    CTWatchedFolder_Entry entry;
    entry.collection = 7;
    entry.useTitle = 1;
    entry.title = QStringLiteral("Scan");
    entry.useComments = 1;
    entry.comments = QStringLiteral("from the inbox");
    entry.useTags = 1;
    entry.tags = QStringLiteral("inbox;scan");
    const AddFileOptions options = WatchedFolderOptions(entry);
    EXPECT_EQ(options.collectionValue, 7);
    EXPECT_EQ(options.collectionOffset, 0);
    EXPECT_EQ(options.UseTitle, 1);
    EXPECT_EQ(options.Title, QStringLiteral("Scan"));
    EXPECT_EQ(options.UseComments, 1);
    EXPECT_EQ(options.UseAuthor, 0);
    EXPECT_EQ(options.UseTags, 1);
    EXPECT_EQ(options.Tags, QStringLiteral("inbox;scan"));
    EXPECT_TRUE(options.acceptedTypes.IsEmpty());
}

TEST(WatchedFolderOptionsTest, FolderWithoutTagsLeavesTheKeywordsAlone)
{
    CTWatchedFolder_Entry entry;
    entry.useTags = 1;
    const AddFileOptions options = WatchedFolderOptions(entry);
    EXPECT_EQ(options.UseTags, 0);
    EXPECT_TRUE(options.Tags.isEmpty());
}

} // namespace
