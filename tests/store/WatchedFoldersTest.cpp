#include "TableTestSupport.h"
#include "store/tables/TWatchedFolder.h"

namespace {

class WatchedFolders : public TableTest::Library
{
protected:
    QStringList links(int id)
    {
        return rows(QStringLiteral(
                        "select 'type', FExtensions_idFExtension from WFolders_has_FExtensions where "
                        "WFolders_idWFolder = %1 union all select 'tag', Tags_idTag from WFolders_has_Tags "
                        "where WFolders_idWFolder = %1 order by 1, 2")
                        .arg(id));
    }

    static void fill(CTWatchedFolder& folder, const QString& path)
    {
        folder.Path = path;
        folder.IncludeSubfolders = true;
        folder.AllFileType = false;
        folder.collectionId = 2;
        folder.Frequency = 3;
        folder.texts.given.title = true;
        folder.texts.title = QStringLiteral("O'Brien's \"notes\"");
        folder.texts.given.author = true;
        folder.texts.author = QStringLiteral("沛澜");
        folder.texts.given.subject = false;
        folder.texts.subject = QStringLiteral("100%1 %s");
        folder.texts.given.category = true;
        folder.texts.category = QStringLiteral("a;b");
        folder.texts.given.comments = true;
        folder.texts.comments = QStringLiteral("line 1\nline 2");
        folder.texts.given.tags = true;
    }
};

TEST_F(WatchedFolders, SaveNewThenAgainReplacesTheLinks)
{
    CTWatchedFolder folder(&db());
    fill(folder, QStringLiteral("/home/u/Scans"));
    const QList<int> types = {4, 23};
    const QList<int> tags = {1, 2};
    ASSERT_TRUE(folder.Save(&types, &tags));
    EXPECT_EQ(folder.id, 1);
    EXPECT_EQ(links(1), (QStringList{QStringLiteral("tag|1"), QStringLiteral("tag|2"),
                                     QStringLiteral("type|4"), QStringLiteral("type|23")}));

    folder.Path = QStringLiteral("/home/u/Scans 2");
    const QList<int> fewer = {17};
    ASSERT_TRUE(folder.Save(&fewer, nullptr));
    EXPECT_EQ(folder.id, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WFolders")), 1);
    EXPECT_EQ(links(1), QStringList{QStringLiteral("type|17")});

    CTWatchedFolder loaded(&db());
    ASSERT_TRUE(loaded.SelectByID(1));
    ASSERT_TRUE(loaded.rowLoaded());
    EXPECT_EQ(loaded.Path, QStringLiteral("/home/u/Scans 2"));
    EXPECT_EQ(loaded.Name, QString());
    EXPECT_TRUE(loaded.IncludeSubfolders);
    EXPECT_FALSE(loaded.AllFileType);
    EXPECT_EQ(loaded.collectionId, 2);
    EXPECT_EQ(loaded.Frequency, 3);
    EXPECT_TRUE(loaded.texts.given.title);
    EXPECT_EQ(loaded.texts.title, QStringLiteral("O'Brien's \"notes\""));
    EXPECT_EQ(loaded.texts.author, QStringLiteral("沛澜"));
    EXPECT_FALSE(loaded.texts.given.subject);
    EXPECT_EQ(loaded.texts.subject, QStringLiteral("100%1 %s"));
    EXPECT_EQ(loaded.texts.category, QStringLiteral("a;b"));
    EXPECT_EQ(loaded.texts.comments, QStringLiteral("line 1\nline 2"));
    EXPECT_TRUE(loaded.texts.given.tags);
}

TEST_F(WatchedFolders, ANewFolderAfterDeletingTheNewestTakesItsIdWithoutItsLinks)
{
    const QList<int> types = {4};
    for (int i = 1; i <= 3; ++i) {
        CTWatchedFolder folder(&db());
        fill(folder, QStringLiteral("/w%1").arg(i));
        const QList<int> tags = {i};
        ASSERT_TRUE(folder.Save(&types, &tags));
        EXPECT_EQ(folder.id, i);
    }
    CTWatchedFolder table(&db());
    ASSERT_TRUE(table.DeleteByID(3));
    EXPECT_TRUE(links(3).isEmpty());

    CTWatchedFolder fresh(&db());
    fill(fresh, QStringLiteral("/new"));
    const QList<int> tags = {7};
    ASSERT_TRUE(fresh.Save(nullptr, &tags));
    EXPECT_EQ(fresh.id, 3);
    EXPECT_EQ(links(3), QStringList{QStringLiteral("tag|7")});

    ASSERT_TRUE(table.SelectAll());
    int count = 0;
    for (; table.rowLoaded(); table.MoveNext())
        ++count;
    EXPECT_EQ(count, 3);
}

TEST_F(WatchedFolders, AFailedUpdateKeepsTheFolderAsItWas)
{
    CTWatchedFolder folder(&db());
    fill(folder, QStringLiteral("/kept"));
    const QList<int> types = {4, 23};
    const QList<int> tags = {5};
    ASSERT_TRUE(folder.Save(&types, &tags));
    run(QStringLiteral(
        "create trigger refuse before update on WFolders begin select raise(abort, 'refused'); end;"));

    folder.Path = QStringLiteral("/changed");
    const QList<int> other = {1};
    EXPECT_FALSE(folder.Save(&other, &other));
    EXPECT_EQ(links(folder.id),
              (QStringList{QStringLiteral("tag|5"), QStringLiteral("type|4"), QStringLiteral("type|23")}));
    EXPECT_EQ(rows(QStringLiteral("select Path from WFolders")), QStringList{QStringLiteral("/kept")});
}

TEST_F(WatchedFolders, AFailedInsertLeavesTheFolderNew)
{
    run(QStringLiteral(
        "create trigger refuse before insert on WFolders begin select raise(abort, 'refused'); end;"));
    CTWatchedFolder folder(&db());
    fill(folder, QStringLiteral("/nowhere"));
    const QList<int> types = {4};
    EXPECT_FALSE(folder.Save(&types, nullptr));
    EXPECT_EQ(folder.id, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WFolders_has_FExtensions")), 0);
}

TEST_F(WatchedFolders, RowsFromBeforeTheMetadataColumnsLoadEmpty)
{
    run(QStringLiteral("insert into WFolders (idWFolder, Name, Path, IncludeSubfolders, AllFileType, "
                       "Collections_idCollection, Frequency) values (4, NULL, '/old', 1, 1, NULL, 2);"));
    CTWatchedFolder folder(&db());
    ASSERT_TRUE(folder.SelectByID(4));
    ASSERT_TRUE(folder.rowLoaded());
    EXPECT_EQ(folder.Path, QStringLiteral("/old"));
    EXPECT_TRUE(folder.AllFileType);
    EXPECT_EQ(folder.collectionId, 0);
    EXPECT_FALSE(folder.texts.given.any());
    for (const QString& text : {folder.texts.title, folder.texts.author, folder.texts.subject,
                                folder.texts.category, folder.texts.comments})
        EXPECT_TRUE(text.isEmpty());
}

} // namespace
