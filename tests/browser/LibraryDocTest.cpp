/*
 * Tests CLibraryDoc over a small library of a.pdf, b.docx and c.mp4, typed pdf and docx in group 2
 * and mp4 in group 6, with b.docx in collection 500. It checks which files convert to PDF, the
 * document's names and the pointers in its context, the close command, the files chosen for each
 * tree item, and a library path that cannot be opened.
 */
#include "BrowserTestHost.h"
#include "LibraryFixture.h"
#include "StoreTestSql.h"

#include "browser/document/LibraryDoc.h"
#include "command/CommandIds.h"
#include "store/tables/FileListQuery.h"

#include "store/tables/TFiles.h"

#include <gtest/gtest.h>

namespace {

class LibraryDocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.path() + "/Docs.twk";
        ASSERT_TRUE(CreateFixtureLibrary(path));
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(path));
        // FExtensions is emptied so that only the three types added below are known.
        StoreTest::Execute(db, "delete from FExtensions");
        StoreTest::Execute(
            db, "insert into FExtensions (idFExtension, Name, MFilters_idMfilter) values (1, 'docx', 2)");
        StoreTest::Execute(
            db, "insert into FExtensions (idFExtension, Name, MFilters_idMfilter) values (2, 'pdf', 2)");
        StoreTest::Execute(
            db, "insert into FExtensions (idFExtension, Name, MFilters_idMfilter) values (3, 'mp4', 6)");
        StoreTest::Execute(db, "insert into Collections (idCollection, Name) values (500, 'Projects')");
        for (const char* name : {"a.pdf", "b.docx", "c.mp4"}) {
            FixtureFile f;
            f.name = name;
            f.path = QStringLiteral("/docs/") + name;
            f.extensionId = QString::fromLatin1(name).endsWith("docx")  ? 1
                            : QString::fromLatin1(name).endsWith("mp4") ? 3
                                                                        : 2;
            ids << AddFixtureFile(db, f);
        }
        StoreTest::Execute(db,
                           QStringLiteral("insert into Collections_has_Files values (500, %1)").arg(ids[1]));
        db.Close();
    }

    BrowserTestHost host;
    QTemporaryDir dir;
    QString path;
    QList<int> ids;
};

TEST_F(LibraryDocTest, TellsWhichFilesConvertToPdf)
{
    CLibraryDoc doc(path, host, host.properties);
    ASSERT_TRUE(doc.IsOpen());
    // Extensions are matched without regard to case. A PDF is not convertible even though pdf sits
    // in group 2, and a path with no extension is not convertible.
    EXPECT_TRUE(doc.IsConvertibleFileType("/x/report.DOCX"));
    EXPECT_FALSE(doc.IsConvertibleFileType("/x/report.PDF"));
    EXPECT_FALSE(doc.IsConvertibleFileType("/x/noextension"));
    EXPECT_FALSE(doc.IsConvertibleFileType("/x/film.mp4")); // group 6 is not converted
    EXPECT_EQ(doc.FileName(), QStringLiteral("Docs.twk"));
    // The title is the file name without its suffix.
    EXPECT_EQ(doc.Title(), QStringLiteral("Docs"));
    EXPECT_EQ(doc.Context()->libraryPath, path);
    EXPECT_EQ(doc.Context()->database, &doc.Database());
    EXPECT_EQ(doc.Context()->selectBuilder, &doc.SelectBuilder());
}

TEST_F(LibraryDocTest, TheCloseCommandIsTakenAndIgnored)
{
    CLibraryDoc doc(path, host, host.properties);
    EXPECT_TRUE(doc.hasCommand(Cmd::FileClose));
    // FileClose is reported as handled, while command 1480 is not among the document's commands.
    EXPECT_TRUE(doc.onCommand(Cmd::FileClose));
    EXPECT_FALSE(doc.hasCommand(1480));
}

TEST_F(LibraryDocTest, SelectsTheFilesOfOneTreeItem)
{
    CLibraryDoc doc(path, host, host.properties);
    struct Case
    {
        quint32 item;
        QStringList names;
    };
    // A type group item selects the files whose extension belongs to that group, and a collection
    // item is its id plus kCollectionOffset.
    const Case cases[] = {
        {CollectionItemData::kAllFiles, {"a.pdf", "b.docx", "c.mp4"}},
        {CollectionItemData::kTypeGroupBase + 2, {"a.pdf", "b.docx"}},
        {CollectionItemData::kTypeGroupBase + 6, {"c.mp4"}},
        {500 + CollectionItemData::kCollectionOffset, {"b.docx"}},
    };
    for (const Case& c : cases) {
        CTFiles files(doc.Context());
        ASSERT_TRUE(SelectFilesOfCollection(doc.Context(), c.item, files));
        QStringList names;
        for (; files.rowLoaded(); files.MoveNext())
            names << files.Name;
        // Sorted, because only which files are chosen is checked, not their order.
        names.sort();
        EXPECT_EQ(names, c.names) << c.item;
    }
}

TEST_F(LibraryDocTest, ALibraryThatCannotOpenGivesAnEmptyList)
{
    CLibraryDoc doc(dir.path() + "/missing/folder/None.twk", host, host.properties);
    EXPECT_FALSE(doc.IsOpen());
    // FillFileEntries may report success or failure here, but it must never give rows.
    EXPECT_FALSE(FillFileEntries(doc, FileListFilter()) && doc.EntryCount() > 0);
    EXPECT_EQ(doc.EntryCount(), 0);
    EXPECT_FALSE(doc.IsConvertibleFileType("/x/a.docx"));
}

} // namespace
