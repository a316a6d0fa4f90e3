/*
 * Checks how WatchedFolderOptions turns a watched folder's entry into the options for adding
 * files. The collection, title, comments and tags carry across, unset fields stay off, and the
 * accepted types stay empty.
 */
#include "Assistant/AssistantIntake.h"
#include "Assistant/WatchedFolderEntry.h"
#include "store/intake/AddFileOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(WatchedFolderOptionsTest, CarriesTheFolderSettings)
{
    CTWatchedFolder_Entry entry;
    entry.collection = 7;
    entry.texts.given.title = true;
    entry.texts.title = QStringLiteral("Scan");
    entry.texts.given.comments = true;
    entry.texts.comments = QStringLiteral("from the inbox");
    entry.texts.given.tags = true;
    entry.texts.tags = QStringLiteral("inbox;scan");
    const AddFileOptions options = WatchedFolderOptions(entry);
    EXPECT_EQ(options.collectionValue, 7);
    // The folder's collection is taken as a value with no offset.
    EXPECT_EQ(options.collectionOffset, 0);
    EXPECT_TRUE(options.texts.given.title);
    EXPECT_EQ(options.texts.title, QStringLiteral("Scan"));
    EXPECT_TRUE(options.texts.given.comments);
    EXPECT_FALSE(options.texts.given.author);
    EXPECT_TRUE(options.texts.given.tags);
    EXPECT_EQ(options.texts.tags, QStringLiteral("inbox;scan"));
    EXPECT_TRUE(options.acceptedTypes.IsEmpty());
}

TEST(WatchedFolderOptionsTest, FolderWithoutTagsLeavesTheKeywordsAlone)
{
    CTWatchedFolder_Entry entry;
    entry.texts.given.tags = true;
    // The tags flag is set but the text is empty, so the options must not take the flag over.
    const AddFileOptions options = WatchedFolderOptions(entry);
    EXPECT_FALSE(options.texts.given.tags);
    EXPECT_TRUE(options.texts.tags.isEmpty());
}

} // namespace
