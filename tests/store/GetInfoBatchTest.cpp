/*
 * Tests GetInfoBatch, which holds one CTFiles record and one tag set for each id in a list. The
 * fixture adds six files; only the first gets the tag "one". Load(i) reads rows up to index i only
 * as far as needed, and SaveAll writes edited records and tag sets back to the database.
 */
#include "store/tables/GetInfoBatch.h"
#include "StoreTestSupport.h"
#include "store/intake/FilesIntake.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include "IntakeTestSupport.h"

#include "store/intake/AddFileOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

using StoreTest::QueryRows;

namespace {

class GetInfoBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.open());
        context.database = &library.db();
        context.specialFolders = &specialFolders;
        IntakeTest::wire(context, host);
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            paths << files.filePath(QStringLiteral("f%1.txt").arg(i));
            ASSERT_TRUE(IntakeTest::writeFile(paths.last(), "x"));
        }
        AddFileOptions options;
        options.texts.given.tags = true;
        options.texts.tags = QStringLiteral("one");
        CTFiles record(&context);
        // AddFiles appends each added id to ids, so ids[0] is the only tagged file.
        ASSERT_EQ(AddFiles(record, &ids, paths.mid(0, 1), &options), 1);
        ASSERT_EQ(AddFiles(record, &ids, paths.mid(1)), 5);
    }
    QStringList rows(const QString& sql) { return QueryRows(library.db(), sql); }

    StoreTest::TempLibrary library;
    RecordingHost host;
    QStringList specialFolders;
    LibraryContext context;
    QTemporaryDir files;
    QList<int> ids;
};

// Load(0) loads only record 0; repeating it changes nothing. Load(4) then fills 1 to 4 and leaves
// 5 unloaded. An index at or past the six ids throws, even below the capacity of 100, and leaves
// current at 4.
TEST_F(GetInfoBatchTest, LoadsLazilyUpToAnIndex)
{
    GetInfoBatch batch(&context, &ids);
    EXPECT_EQ(batch.current(), -1);
    EXPECT_EQ(batch.capacity(), 100);
    batch.Load(0);
    EXPECT_EQ(batch.current(), 0);
    EXPECT_TRUE(batch.record(0).rowLoaded());
    EXPECT_EQ(batch.record(0).idFile, ids[0]);
    EXPECT_EQ(batch.tags(0).names, QStringList{QStringLiteral("one")});
    EXPECT_FALSE(batch.record(1).rowLoaded());
    batch.Load(0);
    EXPECT_EQ(batch.current(), 0);
    batch.Load(4);
    EXPECT_EQ(batch.current(), 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(batch.record(i).idFile, ids[i]);
    EXPECT_FALSE(batch.record(5).rowLoaded());
    EXPECT_THROW(batch.Load(6), std::out_of_range);
    EXPECT_THROW(batch.Load(100), std::out_of_range);
    EXPECT_EQ(batch.current(), 4);
}

// Even when SaveAll returns false, the edited title and the emptied tag set of record 0 are both
// stored. Adding "one" to record 1 then gives a save that returns true and leaves that file as the
// only one tagged.
TEST_F(GetInfoBatchTest, SavesRecordsAndTagSets)
{
    GetInfoBatch batch(&context, &ids);
    batch.Load(1);
    batch.record(0).Title = QStringLiteral("Edited");
    batch.tags(0).Clear();
    EXPECT_FALSE(batch.SaveAll());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Files_has_Tags")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("select Title from Files where idFile = %1").arg(ids[0])),
              QStringList{QStringLiteral("Edited")});

    const int tag =
        StoreTest::QueryInt(library.db(), QStringLiteral("select idTag from Tags where Name = 'one'"));
    batch.tags(1).Add(tag, QStringLiteral("one"));
    EXPECT_TRUE(batch.SaveAll());
    EXPECT_EQ(rows(QStringLiteral("select Files_idFile from Files_has_Tags")),
              QStringList{QString::number(ids[1])});
}

} // namespace
