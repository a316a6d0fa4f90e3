/*
 * Tests the collection, tag and file-type tables on a fresh library that already holds default
 * rows. Each test works through the table classes and checks their effects with raw SQL from the
 * shared helpers. The expected counts rest on those defaults: four collections, 26 tags, and file
 * types such as pdf with id 4 and docx with id 23.
 */
#include "store/tables/IDData.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFExtensions.h"
#include "store/tables/TTags.h"
#include "store/tables/TWatchedFolder.h"
#include "TableTestSupport.h"

namespace {

class CollectionsTagsTypes : public TableTest::Library
{
protected:
    // SelectByName succeeds even when no row matches. rowLoaded tells the cases apart, and a
    // missing name gives -1.
    int collectionId(const QString& name)
    {
        CTCollections table(&db());
        EXPECT_TRUE(table.SelectByName(name));
        return table.rowLoaded() ? table.id : -1;
    }
};

TEST_F(CollectionsTagsTypes, CollectionNamesAreUniqueInTheWholeTree)
{
    struct Case
    {
        QString name;
        int parent;
        bool added;
    };
    // Names are refused under any parent once they exist. A different letter case counts as a new
    // name, and a default collection name is also refused.
    const Case cases[] = {
        {QStringLiteral("项目"), -1, true},
        {QStringLiteral("项目"), 1, false}, // under another parent too
        {QStringLiteral("Reports"), 1, true},
        {QStringLiteral("reports"), 1, true}, // another letter case is another name
        {QStringLiteral("O'Brien"), -1, true},
        {QStringLiteral("O'Brien"), -1, false},
        {QStringLiteral("100%1 %s"), -1, true},
        {QStringLiteral("通用"), -1, false}, // a default collection
    };
    CTCollections table(&db());
    for (const Case& c : cases)
        EXPECT_EQ(table.Add(c.name, c.parent), c.added) << qPrintable(c.name);

    // Names with a quote or format marks are stored as given and keep the parent -1.
    for (const QString& name : {QStringLiteral("O'Brien"), QStringLiteral("100%1 %s")}) {
        ASSERT_TRUE(table.SelectByName(name));
        ASSERT_TRUE(table.rowLoaded());
        EXPECT_EQ(table.Name, name);
        EXPECT_EQ(table.parentId, -1);
    }
}

TEST_F(CollectionsTagsTypes, ChildrenAreListedByName)
{
    CTCollections table(&db());
    ASSERT_TRUE(table.Add(QStringLiteral("b"), 2));
    ASSERT_TRUE(table.Add(QStringLiteral("a"), 2));
    // "a" is listed before "b" although it was added second, so children come in name order.
    ASSERT_TRUE(table.SelectChildren(2));
    QStringList names;
    for (; table.rowLoaded(); table.MoveNext())
        names << table.Name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    ASSERT_TRUE(table.SelectChildren(CTCollections::kAllCollections));
    int all = 0;
    for (; table.rowLoaded(); table.MoveNext())
        ++all;
    // Six rows: the two added here plus the four the library starts with.
    EXPECT_EQ(all, 6);
    EXPECT_TRUE(table.HasChildren(2));
    // Collection 1 has no children in a fresh library.
    EXPECT_FALSE(table.HasChildren(1));
}

TEST_F(CollectionsTagsTypes, DeletingACollectionDeletesItsSubtreeAndLinks)
{
    // A chain A > B > C. One file is linked to all three and to the default collection, and two
    // watched folders point at B and at that default collection.
    CTCollections table(&db());
    ASSERT_TRUE(table.Add(QStringLiteral("A"), -1));
    const int a = collectionId(QStringLiteral("A"));
    ASSERT_TRUE(table.Add(QStringLiteral("B"), a));
    const int b = collectionId(QStringLiteral("B"));
    ASSERT_TRUE(table.Add(QStringLiteral("C"), b));
    const int c = collectionId(QStringLiteral("C"));
    const int other = collectionId(QStringLiteral("工作"));
    const int file = addFile(QStringLiteral("/f.pdf"));
    for (int collection : {a, b, c, other})
        ASSERT_EQ(AddFileToCollection(db(), collection, file), 1);
    run(QStringLiteral(
            "insert into WFolders (idWFolder, Path, Collections_idCollection) values (1, '/w', %1), "
            "(2, '/v', %2);")
            .arg(b)
            .arg(other));

    ASSERT_TRUE(table.DeleteByID(a));

    EXPECT_EQ(collectionId(QStringLiteral("A")), -1);
    EXPECT_EQ(collectionId(QStringLiteral("B")), -1);
    EXPECT_EQ(collectionId(QStringLiteral("C")), -1);
    EXPECT_EQ(collectionId(QStringLiteral("工作")), other);
    EXPECT_EQ(rows(QStringLiteral("select Collections_idCollection from Collections_has_Files")),
              QStringList{QString::number(other)});
    // The watched folder that pointed into the deleted subtree is reset to 0. The other one keeps
    // its collection.
    EXPECT_EQ(rows(QStringLiteral("select Collections_idCollection from WFolders order by idWFolder")),
              (QStringList{QStringLiteral("0"), QString::number(other)}));
    // The names are free again.
    EXPECT_TRUE(table.Add(QStringLiteral("B"), -1));
    // Deleting collections removes only the links. The file row stays.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Files")), 1);
}

TEST_F(CollectionsTagsTypes, ManyFileIdsMakeOneCondition)
{
    // 1500 consecutive file ids, starting at the id addBulkFiles returns.
    const int first = addBulkFiles(1500);
    QList<int> ids;
    for (int i = 0; i < 1500; ++i)
        ids << first + i;
    const int work = collectionId(QStringLiteral("工作"));
    const int last = ids.last();
    // Only the last id has a collection and a tag, so the results below depend on the whole list
    // reaching the query.
    ASSERT_EQ(AddFileToCollection(db(), work, last), 1);
    CTTags tags(&db());
    const int tag = tags.FindOrAdd(QStringLiteral("批量"));
    ASSERT_GT(tag, 0);
    ASSERT_EQ(AddTagToFile(db(), last, tag), 1);

    CTCollections collections(&db());
    CIDData of;
    ASSERT_TRUE(collections.GetCollectionsOfFiles(ids, of));
    EXPECT_EQ(of.ids, QList<int>{work});
    EXPECT_EQ(of.names, QStringList{QStringLiteral("工作")});

    CIDData notOf;
    ASSERT_TRUE(collections.GetCollectionsNotOfFiles(ids, notOf));
    // Three of the four collections do not contain the files. Every collection except work is
    // listed.
    EXPECT_EQ(notOf.Count(), 3);
    EXPECT_EQ(notOf.FindID(work), -1);

    CIDData tagged;
    ASSERT_TRUE(tags.GetTagsOfFiles(ids, tagged));
    EXPECT_EQ(tagged.names, QStringList{QStringLiteral("批量")});
}

TEST_F(CollectionsTagsTypes, EmptyIdListsGiveFalse)
{
    CIDData record;
    CTCollections collections(&db());
    CTTags tags(&db());
    // An empty id list makes each lookup return false and leaves the record empty.
    EXPECT_FALSE(collections.GetCollectionsOfFiles({}, record));
    EXPECT_FALSE(collections.GetCollectionsNotOfFiles({}, record));
    EXPECT_FALSE(tags.GetTagsOfFiles({}, record));
    EXPECT_TRUE(record.IsEmpty());
}

TEST_F(CollectionsTagsTypes, TagsKeepTheirNamesAsGiven)
{
    CTTags tags(&db());
    // A quote, a doubled quote, LIKE wildcards and non-ASCII text. Each must round-trip exactly.
    const QString names[] = {QStringLiteral("O'Brien"), QStringLiteral("it''s"), QStringLiteral("50%_off"),
                             QStringLiteral("艺术")};
    for (const QString& name : names) {
        const int id = tags.FindOrAdd(name);
        ASSERT_GT(id, 0) << qPrintable(name);
        EXPECT_EQ(tags.FindOrAdd(name), id) << qPrintable(name);
        EXPECT_EQ(rows(QStringLiteral("select Name from Tags where idTag = %1").arg(id)), QStringList{name});
    }
    EXPECT_EQ(tags.FindOrAdd(QStringLiteral("艺术")), 4); // a default tag
    // Three names were new and 艺术 already existed as id 4, so the table started with 26 tags.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Tags")), 26 + 3);

    ASSERT_TRUE(tags.SelectAll());
    tags.id = tags.FindOrAdd(QStringLiteral("O'Brien"));
    tags.Name = QStringLiteral("O'Neil");
    ASSERT_TRUE(tags.Rename());
    EXPECT_EQ(tags.FindOrAdd(QStringLiteral("O'Neil")), tags.id);
    ASSERT_TRUE(tags.DeleteByName(QStringLiteral("O'Neil")));
    // The raw check escapes the quote in SQL, independent of the class under test.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Tags where Name = 'O''Neil'")), 0);
}

TEST_F(CollectionsTagsTypes, TagsOfFiles)
{
    const int f1 = addFile(QStringLiteral("/1.pdf"));
    const int f2 = addFile(QStringLiteral("/2.pdf"));
    const int f3 = addFile(QStringLiteral("/3.pdf"));
    CTTags tags(&db());
    const int a = tags.FindOrAdd(QStringLiteral("a"));
    const int b = tags.FindOrAdd(QStringLiteral("b"));
    ASSERT_EQ(AddTagToFile(db(), f1, b), 1);
    ASSERT_EQ(AddTagToFile(db(), f1, a), 1);
    ASSERT_EQ(AddTagToFile(db(), f2, a), 1);

    QString text = QStringLiteral("unchanged");
    // For a file without tags the result is 0 and the text passed in is left as it was.
    EXPECT_EQ(tags.GetFileTagsText(f3, text), 0);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_EQ(tags.GetFileTagsText(f1, text), 2);
    // The order of the joined names is not fixed, so they are compared as a set.
    const QStringList parts = text.split(QStringLiteral("; "));
    EXPECT_EQ(QSet<QString>(parts.begin(), parts.end()),
              (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));

    CIDData shared;
    ASSERT_TRUE(tags.GetTagsOfFiles({f1, f2}, shared));
    // f1 has a and b and f2 has a. The result lists a and b, the tags held by any of the files.
    EXPECT_EQ(shared.ids, (QList<int>{a, b}));

    CIDData loaded;
    loaded.Add(99, QStringLiteral("stale"));
    // Loading tags for an untagged file returns false and clears the stale entry given in.
    EXPECT_FALSE(tags.LoadFileTags(loaded, f3));
    EXPECT_TRUE(loaded.IsEmpty());

    CIDData all;
    ASSERT_TRUE(tags.GetAllTags(all));
    // 28 tags: the 26 defaults plus a and b.
    EXPECT_EQ(all.Count(), 28);
    EXPECT_GE(all.names.indexOf(QStringLiteral("2008")), 0);
}

TEST_F(CollectionsTagsTypes, FileTypesAreFoundOrAddedByExactName)
{
    struct Case
    {
        QString extension;
        QString storedName;
        bool isNew;
    };
    // A leading dot is stripped. A full path is reduced to its last extension with its letter case
    // kept, so "PDF" is a new type next to "pdf", and a second "PDF" finds it.
    const Case cases[] = {
        {QStringLiteral("pdf"), QStringLiteral("pdf"), false},
        {QStringLiteral(".docx"), QStringLiteral("docx"), false},
        {QStringLiteral("/home/u/report.final.PDF"), QStringLiteral("PDF"), true},
        {QStringLiteral("PDF"), QStringLiteral("PDF"), false},
        {QStringLiteral("o'x"), QStringLiteral("o'x"), true},
    };
    CTFExtensions types(&db());
    for (const Case& c : cases) {
        const int before = scalar(QStringLiteral("select count(*) from FExtensions"));
        const int id = types.FindOrAdd(c.extension);
        ASSERT_GT(id, 0) << qPrintable(c.extension);
        EXPECT_EQ(types.Name, c.storedName);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from FExtensions")), before + (c.isNew ? 1 : 0));
        if (c.isNew) {
            EXPECT_EQ(
                scalar(QStringLiteral("select MFilters_idMfilter from FExtensions where idFExtension = %1")
                           .arg(id)),
                7);
        }
    }
    // Adding "PDF" left "pdf" at its default id 4.
    EXPECT_EQ(types.FindOrAdd(QStringLiteral("pdf")), 4);
    ASSERT_TRUE(types.SelectByID(23));
    EXPECT_EQ(types.Name, QStringLiteral("docx"));
    EXPECT_EQ(types.Desc, QStringLiteral("Microsoft Word Open XML Document"));
}

TEST_F(CollectionsTagsTypes, WatchedFolderTypesAndTags)
{
    CTWatchedFolder folder(&db());
    folder.Path = QStringLiteral("/watch");
    const QList<int> types = {4, 23};
    const QList<int> tagIds = {3};
    // Save stores the folder together with its type and tag ids. Tag id 3 reads back as the
    // default tag "2010".
    ASSERT_TRUE(folder.Save(&types, &tagIds));

    CIDData extensions;
    CTFExtensions table(&db());
    ASSERT_TRUE(table.LoadWatchedFolderExtensions(extensions, folder.id));
    EXPECT_EQ(extensions.ids, types);
    EXPECT_EQ(extensions.names, (QStringList{QStringLiteral("pdf"), QStringLiteral("docx")}));

    CIDData tags;
    CTTags tagTable(&db());
    ASSERT_TRUE(tagTable.LoadWatchedFolderTags(tags, folder.id));
    EXPECT_EQ(tags.names, QStringList{QStringLiteral("2010")});
    // For a folder id with no stored types the load returns false.
    EXPECT_FALSE(table.LoadWatchedFolderExtensions(extensions, folder.id + 1));
}

} // namespace
