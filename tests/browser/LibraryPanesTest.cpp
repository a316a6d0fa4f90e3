/*
 * Tests the library window's panes and the LibraryCommands helpers. The fixture holds four files,
 * two collections and three tags, inserted by SQL before the view opens. Fixture tests drive the
 * view through RouteCommand and Choose, which selects an item in the collection pane, sets it on
 * the view, refreshes and waits. They then read the list, the tag counts or the browser columns,
 * always after WaitForPanes. The plain TEST cases call planning functions (PlanDelete,
 * PrintCommandFor) that need no open library.
 */
#include "PaneWait.h"
#include "StoreTestSql.h"
#include "ViewFixture.h"

#include "browser/panes/BrowserPanel.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/TagsPanel.h"
#include "browser/window/LibraryCommands.h"

#include "command/CommandIds.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/PaneQueries.h"
#include "store/tables/TCollections.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

namespace {

using namespace CollectionItemData;

// A library of four files: two authors, two categories, three tags and two collections whose ids
// lie above 1000 (menu items carry the id, never a command-number range).
class LibraryPanesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file is written to disk with one byte before it is stored. The lambda returns the
        // store's id, which the tests keep in a to d instead of using literals.
        auto add = [&](const char* name, const char* author, const char* category) {
            FixtureFile f;
            f.name = QString::fromUtf8(name);
            f.path = fixture.dir.path() + "/" + f.name;
            f.author = QString::fromUtf8(author);
            f.category = QString::fromUtf8(category);
            QFile file(f.path);
            file.open(QIODevice::WriteOnly);
            file.write("x");
            return fixture.Add(f);
        };
        // O'Neil carries a quote, so selecting that author checks that values are matched exactly.
        // delta has an empty category, which the browser never lists.
        a = add("alpha 报告.pdf", "O'Neil", "财务");
        b = add("beta.docx", "O'Neil", "工作");
        c = add("gamma.png", "张三", "工作");
        d = add("delta.txt", "张三", "");
        // Collections get explicit ids above 1000, and parent -1 makes them top-level. Item 1501
        // stands for collection 1500 (项目), as PlanDelete's collectionId shows, so Choose(1501)
        // lists a and b.
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1500, '项目', -1);");
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1501, '归档', -1);");
        fixture.Execute("insert into Tags (idTag, Name) values (1200, '红');");
        fixture.Execute("insert into Tags (idTag, Name) values (1201, '蓝');");
        fixture.Execute("insert into Tags (idTag, Name) values (1202, '绿');");
        // The links set up: 项目 holds a and b. a has 红 and 蓝, b has 红, c has 蓝, and d and 绿 have
        // none. The starting counts are therefore 红 2 and 蓝 2, and 绿 is not listed.
        link("Collections_has_Files (Collections_idCollection, Files_idFile)", 1500, a);
        link("Collections_has_Files (Collections_idCollection, Files_idFile)", 1500, b);
        link("Files_has_Tags (Files_idFile, Tags_idTag)", a, 1200);
        link("Files_has_Tags (Files_idFile, Tags_idTag)", a, 1201);
        link("Files_has_Tags (Files_idFile, Tags_idTag)", b, 1200);
        link("Files_has_Tags (Files_idFile, Tags_idTag)", c, 1201);
        // The view opens only after every row is inserted, so its first load sees all of them.
        ASSERT_TRUE(fixture.Open());
        panes = fixture.view->PaneSet();
        ASSERT_NE(panes, nullptr);
        ASSERT_TRUE(WaitForPanes(panes));
    }
    // The table text carries its column list, and the two values are inserted in that order.
    void link(const char* table, int first, int second)
    {
        fixture.Execute(QStringLiteral("insert into %1 values (%2, %3);")
                            .arg(QString::fromLatin1(table))
                            .arg(first)
                            .arg(second));
    }
    int Listed() const { return fixture.doc->EntryCount(); }
    QStringList Names() const { return fixture.Column(0); }
    // Maps each tag row's name to the number in its second column, after the panes finish loading.
    QMap<QString, int> Counts() const
    {
        EXPECT_TRUE(WaitForPanes(panes));
        QMap<QString, int> counts;
        QTreeWidget* list = panes->Tags()->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            counts[list->topLevelItem(i)->text(0)] = list->topLevelItem(i)->text(1).toInt();
        return counts;
    }
    // The pane must select the item first. If it lacks the item, the ASSERT stops this helper
    // before the view is changed.
    void Choose(quint32 item)
    {
        ASSERT_TRUE(panes->Collections()->SelectItemData(item));
        fixture.view->SetSelectedCollectionItem(item);
        fixture.view->RefreshLibraryView();
        ASSERT_TRUE(WaitForPanes(panes));
    }

    ViewFixture fixture;
    LibraryPanes* panes = nullptr;
    int a = 0, b = 0, c = 0, d = 0;
};

// The plan depends on three inputs. Being in a collection makes it an unlink, whose collectionId
// 1500 follows from item 1501. The wording depends on whether one name or several are given.
// Repository 1 outside a collection moves files to the recycle bin. For example, kLastAdded with
// repository 1 and one name gives trash and a question that quotes a.pdf.
TEST(LibraryCommandsDelete, TheQuestionAndTheWorkFollowTheChosenItemAndTheMode)
{
    struct Case
    {
        quint32 item;
        int repository;
        QStringList names;
        bool fromCollection;
        bool trash;
        const char* caption;
        const char* question;
    };
    const Case cases[] = {
        {1501, 0, {"a.pdf"}, true, false, "从分类中删除文件", "您确定要从所选分类中删除“a.pdf”吗？"},
        {1501,
         1,
         {"a.pdf", "b"},
         true,
         false,
         "从分类中删除文件",
         "您确定要从所选分类中删除选中的多个文件吗？"},
        {kAllFiles, 0, {"a.pdf"}, false, false, "删除文件", "您确定要删除'a.pdf'吗"},
        {kAllFiles, 0, {"a", "b"}, false, false, "删除文件", "您确定要删除选定的文件吗？"},
        {kLastAdded, 1, {"a.pdf"}, false, true, "删除文件", "您确定要删除“a.pdf”并将其移至回收站吗？"},
        {0x30002, 1, {"a", "b"}, false, true, "删除文件", "您确定要删除选定的文件并将它们移至回收站吗？"},
    };
    for (const Case& c : cases) {
        const auto plan = LibraryCommands::PlanDelete(c.item, c.repository, c.names);
        EXPECT_EQ(plan.fromCollection, c.fromCollection) << c.question;
        EXPECT_EQ(plan.trashFiles, c.trash) << c.question;
        EXPECT_EQ(plan.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(plan.question, QString::fromUtf8(c.question));
        if (c.fromCollection) {
            EXPECT_EQ(plan.collectionId, 1500);
        }
    }
}

TEST_F(LibraryPanesTest, DeletingInACollectionUnlinksAndInDirectModeTheFileStaysOnDisk)
{
    fixture.storeHost.answer = IStoreHost::Yes;
    // In collection 1500, deleting row 0 only unlinks it: the collection drops to 1 file, but All
    // files still lists 4.
    Choose(1501);
    ASSERT_EQ(Listed(), 2);
    fixture.List()->SelectRows({0});
    fixture.view->RouteCommand(Cmd::DeleteFiles);
    EXPECT_EQ(Listed(), 1);
    Choose(kAllFiles);
    EXPECT_EQ(Listed(), 4);

    const QString path = fixture.dir.path() + "/delta.txt";
    const int row = Names().indexOf("delta.txt");
    ASSERT_GE(row, 0);
    fixture.List()->SelectRows({row});
    // Answering No keeps all 4 files. Yes removes delta.txt from the library, yet the file remains
    // on disk.
    fixture.storeHost.answer = IStoreHost::No;
    fixture.view->RouteCommand(Cmd::DeleteFiles);
    EXPECT_EQ(Listed(), 4);
    fixture.storeHost.answer = IStoreHost::Yes;
    fixture.view->RouteCommand(Cmd::DeleteFiles);
    EXPECT_EQ(Listed(), 3);
    EXPECT_FALSE(Names().contains("delta.txt"));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(LibraryPanesTest, SubmenusCarryIdsAboveAThousandAndDisableWhatAlreadyHolds)
{
    // Asks the model to cache every row before names and rows are looked up.
    fixture.Model()->CacheHint(0, Listed() - 1);
    const int row = Names().indexOf("alpha 报告.pdf");
    QMenu addColl, removeColl, addTag, removeTag;
    // For file a, 项目 is grey in the add menu because it already holds a. The remove-tag menu lists
    // only a's two tags, 红 and 蓝.
    LibraryCommands::FillSubmenus(*fixture.view, {a}, &addColl, &removeColl, &addTag, &removeTag);
    auto find = [](QMenu& menu, const QString& text) -> QAction* {
        for (QAction* action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    };
    ASSERT_NE(find(addColl, "项目"), nullptr);
    EXPECT_FALSE(find(addColl, "项目")->isEnabled());
    ASSERT_NE(find(addColl, "归档"), nullptr);
    EXPECT_TRUE(find(addColl, "归档")->isEnabled());
    for (const char* tag : {"红", "蓝", "绿"})
        EXPECT_NE(find(addTag, QString::fromUtf8(tag)), nullptr) << tag;
    EXPECT_EQ(removeTag.actions().size(), 2);
    // A file in no collection and without tags: both remove submenus are grey.
    QMenu none[4];
    // File d is in no collection and has no tags, so only the remove menus are grey; the add menus
    // stay enabled.
    LibraryCommands::FillSubmenus(*fixture.view, {d}, &none[0], &none[1], &none[2], &none[3]);
    EXPECT_TRUE(none[0].isEnabled());
    EXPECT_FALSE(none[1].isEnabled());
    EXPECT_TRUE(none[2].isEnabled());
    EXPECT_FALSE(none[3].isEnabled());

    // A collection with children is a nested submenu headed by the collection itself.
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1503, '子', 1500);");
    QMenu nested[4];
    LibraryCommands::FillSubmenus(*fixture.view, {a}, &nested[0], &nested[1], &nested[2], &nested[3]);
    for (int i : {0, 1}) {
        QAction* parent = find(nested[i], "项目");
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(parent->menu(), nullptr);
        EXPECT_EQ(parent->menu()->actions().value(0)->text(), i == 0 ? "-当前-" : "-this-");
    }
    fixture.Execute("delete from Collections where idCollection = 1503;");

    fixture.List()->SelectRows({row});
    // Adding the selected alpha to 归档 makes item 1502 list only that file.
    find(addColl, "归档")->trigger();
    Choose(1502);
    EXPECT_EQ(Names(), QStringList{"alpha 报告.pdf"});
    Choose(kAllFiles);
    fixture.List()->SelectRows({int(Names().indexOf("alpha 报告.pdf"))});
    // Removing 红 from alpha leaves only b with it, so its count drops to 1.
    find(removeTag, "红")->trigger();
    panes->Tags()->Load();
    EXPECT_EQ(Counts().value("红"), 1);
}

TEST_F(LibraryPanesTest, TheChosenFilesStayChosenAfterTaggingADropAndAReload)
{
    // The selected rows are mapped to file ids and sorted, so the comparison does not depend on
    // row order.
    auto chosenIds = [&] {
        QList<int> ids;
        for (int row : fixture.List()->SelectedRows())
            ids << fixture.doc->Entry(row)->idFile;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    fixture.List()->SelectRows(LibraryCommands::RowsOfFiles(*fixture.view, {a, c}));
    ASSERT_EQ(chosenIds(), (QList<int>{a, c}));
    QMenu addColl, removeColl, addTag, removeTag;
    LibraryCommands::FillSubmenus(*fixture.view, {a, c}, &addColl, &removeColl, &addTag, &removeTag);
    for (QAction* action : addTag.actions()) {
        if (action->text() == QStringLiteral("绿"))
            action->trigger();
    }
    EXPECT_EQ(chosenIds(), (QList<int>{a, c}));
    // Dropping gamma on item 1502 links it to 归档. The selection must survive this, the tag change
    // and the reload.
    panes->Collections()->CollectionTree()->DropPaths({fixture.dir.path() + "/gamma.png"}, 1502);
    EXPECT_EQ(chosenIds(), (QList<int>{a, c}));
    fixture.view->LoadFileList();
    EXPECT_EQ(chosenIds(), (QList<int>{a, c}));
    // A file no longer listed is no longer chosen.
    Choose(1501);
    EXPECT_EQ(chosenIds(), QList<int>{a});
}

TEST_F(LibraryPanesTest, NewCollectionsTakeTheNextFreeNumber)
{
    CLibraryDatabase& db = fixture.doc->Database();
    // The first call takes the bare name, and 新分类 3 is then inserted by hand. The second call gets
    // 新分类 2. The third, though it is a child of the first, skips the taken 3 and gets 新分类 4, so
    // free numbers are counted across all collections, not only among siblings.
    const int first = CreateUniqueCollection(&db, "新分类", -1);
    fixture.Execute("insert into Collections (Name, idParentCollection) values ('新分类 3', -1);");
    const int second = CreateUniqueCollection(&db, "新分类", -1);
    const int third = CreateUniqueCollection(&db, "新分类", first);
    CTCollections names(&db);
    QStringList made;
    for (int id : {first, second, third}) {
        ASSERT_GT(id, 0);
        // Every collection is listed again for each id, and the name of the row whose id matches
        // is collected.
        names.SelectChildren(CTCollections::kAllCollections);
        while (names.rowLoaded()) {
            if (names.id == id)
                made << names.Name;
            names.MoveNext();
        }
    }
    EXPECT_EQ(made, (QStringList{"新分类", "新分类 2", "新分类 4"}));
    // The command chooses the new collection and shows it in the tree.
    const int id = LibraryCommands::NewCollection(*fixture.view, false);
    EXPECT_EQ(fixture.view->SelectedCollectionItem(), quint32(id) + kCollectionOffset);
    EXPECT_EQ(panes->Collections()->SelectedItemData(), quint32(id) + kCollectionOffset);
}

TEST_F(LibraryPanesTest, DropsOnTheTreeLinkTheLibrarysOwnFilesAndRefuseOtherTargets)
{
    QDir().mkpath(fixture.dir.path() + "/folder");
    const QString fresh = fixture.dir.path() + "/fresh.txt";
    QFile file(fresh);
    file.open(QIODevice::WriteOnly);
    file.write("y");
    file.close();
    const QString own = fixture.dir.path() + "/gamma.png";
    LibraryContext* context = fixture.doc->Context();
    struct Case
    {
        quint32 item;
        bool accepted;
        int linked;
        int imported;
    };
    // A collection item, and item 0, accept the drop. The library's own gamma.png is linked,
    // fresh.txt is imported, and the folder is counted in neither list. The other items refuse and
    // plan nothing.
    const Case cases[] = {{1501, true, 1, 1},
                          {0, true, 1, 1},
                          {kIncompleteProperties, false, 0, 0},
                          {0x10001, false, 0, 0},
                          {kAllFiles, false, 0, 0}};
    for (const Case& c : cases) {
        const TreeDropPlan plan = PlanTreeDrop(context, {own, fresh, fixture.dir.path() + "/folder"}, c.item);
        EXPECT_EQ(plan.accepted, c.accepted) << c.item;
        EXPECT_EQ(plan.toLink.size(), c.linked) << c.item;
        EXPECT_EQ(plan.toImport.size(), c.imported) << c.item;
    }
    // The own file dropped on a collection is linked and not added a second time.
    panes->Collections()->CollectionTree()->DropPaths({own}, 1502);
    Choose(kAllFiles);
    EXPECT_EQ(Listed(), 4);
    Choose(1502);
    EXPECT_EQ(Names(), QStringList{"gamma.png"});
}

TEST_F(LibraryPanesTest, TagsMatchAnyOrAllAndCountInTheCollectionAndBrowserScope)
{
    EXPECT_EQ(Counts(), (QMap<QString, int>{{"红", 2}, {"蓝", 2}}));
    // Matching any of 红 and 蓝 lists a, b and c. Matching all of them lists only a.
    panes->Tags()->SelectTagIds({1200, 1201});
    EXPECT_EQ(Listed(), 3);
    panes->Tags()->SetMatchAll(true);
    EXPECT_EQ(Names(), QStringList{"alpha 报告.pdf"});
    panes->Tags()->SetMatchAll(false);
    EXPECT_EQ(Listed(), 3);
    // Clearing the tag selection and loading again restores all 4 files.
    panes->Tags()->ClearSelection();
    fixture.view->LoadFileList();
    EXPECT_EQ(Listed(), 4);

    // Counts follow the collection and the browser, not the pane's own selection.
    Choose(1501);
    EXPECT_EQ(Counts(), (QMap<QString, int>{{"红", 2}, {"蓝", 1}}));
    Choose(kLastAdded);
    EXPECT_EQ(Counts(), (QMap<QString, int>{{"红", 2}, {"蓝", 2}}));
    Choose(kAllFiles);
    panes->Browser()->SetDimension(2, PaneQueries::Title);
    panes->Browser()->SetDimension(0, PaneQueries::Author);
    ASSERT_TRUE(WaitForPanes(panes));
    // Author 张三 keeps c and d. Only c has a tag, so the counts become 蓝 1 while 2 files are
    // listed.
    panes->Browser()->SelectValues(0, {"张三"});
    EXPECT_EQ(Counts(), (QMap<QString, int>{{"蓝", 1}}));
    EXPECT_EQ(Listed(), 2);
}

TEST_F(LibraryPanesTest, TagHeaderClicksSortByNameOrCountAndASecondClickReverses)
{
    CTagsListCtrl* list = panes->Tags()->List();
    const auto names = [&] {
        EXPECT_TRUE(WaitForPanes(panes));
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown << list->topLevelItem(i)->text(0);
        return shown;
    };
    EXPECT_EQ(names(), (QStringList{"红", "蓝"}));
    // A click on the name column, which already sorts ascending, reverses it to descending. A
    // click on the count column then sorts it ascending.
    Q_EMIT list->header()->sectionClicked(0);
    EXPECT_EQ(names(), (QStringList{"蓝", "红"}));
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    Q_EMIT list->header()->sectionClicked(1);
    EXPECT_EQ(list->SortColumn(), 1);
    EXPECT_TRUE(list->Ascending());
    EXPECT_EQ(list->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(names().size(), 2);
}

TEST_F(LibraryPanesTest, BrowserColumnsCascadeKeepTheirSelectionAndMatchQuotesExactly)
{
    CBrowserPanel* browser = panes->Browser();
    // A combo offers only the dimensions no other column shows: author leaves column 2 first.
    browser->SetDimension(2, PaneQueries::Title);
    browser->SetDimension(0, PaneQueries::Author);
    browser->SetDimension(1, PaneQueries::Category);
    EXPECT_EQ(browser->Combo(1)->findData(PaneQueries::Author), -1);
    auto texts = [&](int column) {
        EXPECT_TRUE(WaitForPanes(panes));
        QStringList values;
        // The values come in the library's own text order; the test compares them as a set.
        for (int row = 1; row < browser->List(column)->count(); ++row)
            values << browser->List(column)->Text(row);
        values.sort();
        // Row 0, the entry for all values, is kept first, ahead of the sorted values.
        return QStringList{browser->List(column)->Text(0)} + values;
    };
    EXPECT_EQ(texts(0), (QStringList{"- 所有 -", "O'Neil", "张三"}));
    EXPECT_EQ(texts(1), (QStringList{"- 所有 -", "工作", "财务"}));
    // O'Neil keeps a and b. Their categories are 财务 and 工作, so column 1 still shows both.
    browser->SelectValues(0, {"O'Neil"});
    EXPECT_EQ(Listed(), 2);
    EXPECT_EQ(texts(1), (QStringList{"- 所有 -", "工作", "财务"}));
    ASSERT_TRUE(WaitForPanes(panes));
    browser->SelectValues(1, {"工作"});
    EXPECT_EQ(Names(), QStringList{"beta.docx"});
    // A refresh keeps the chosen values.
    fixture.view->RefreshLibraryView();
    ASSERT_TRUE(WaitForPanes(panes));
    EXPECT_EQ(Names(), QStringList{"beta.docx"});
    // A collection's scope narrows the values (empty categories never show).
    browser->SelectAllItems();
    Choose(1501);
    EXPECT_EQ(texts(0), (QStringList{"- 所有 -", "O'Neil"}));
    // A file type never met is not added by filtering on it.
    CLibraryDatabase& db = fixture.doc->Database();
    // FExtensions rows are counted before and after a condition on an unknown type, which must
    // insert nothing.
    const int types = StoreTest::QueryInt(db, "select count(*) from FExtensions;");
    PaneQueries::DimensionCondition(db, PaneQueries::FileType, "nosuchtype");
    EXPECT_EQ(StoreTest::QueryInt(db, "select count(*) from FExtensions;"), types);
    // Hiding the pane resets it and drops its criteria.
    ASSERT_TRUE(WaitForPanes(panes));
    browser->SelectValues(0, {"O'Neil"});
    // The navigation-pane command hides the browser here, and hiding clears its criteria to an
    // empty string.
    fixture.view->RouteCommand(Cmd::ShowNavigationPane);
    EXPECT_FALSE(panes->Browser()->isVisible());
    EXPECT_EQ(browser->Criteria(true), QString());
}

TEST_F(LibraryPanesTest, TheSearchRunNarrowsTheListAndTheStatusTellsTheCounts)
{
    // The search text is whatever the browser host holds when SearchBox is routed; an empty text
    // lists all 4 files again.
    fixture.browserHost.search = "alpha";
    fixture.view->RouteCommand(Cmd::SearchBox);
    EXPECT_EQ(Names(), QStringList{"alpha 报告.pdf"});
    fixture.browserHost.search.clear();
    fixture.view->RouteCommand(Cmd::SearchBox);
    EXPECT_EQ(Listed(), 4);
    Choose(1501);
    fixture.List()->SelectRows({1});
    const CommandState state = fixture.view->StateOf(Cmd::StatusPane);
    EXPECT_TRUE(state.textSet);
    // The status text reports 4 files in all, 2 in the chosen collection and 1 selected.
    EXPECT_EQ(state.text, QString::fromUtf8("共4个文件｜当前分类包含文件2个｜已选中1个文件"));
}

TEST_F(LibraryPanesTest, ViewModesAreRadioItemsAndCommandsWithoutHandlersAreGrey)
{
    // Choosing icons leaves only ViewIcons checked.
    fixture.view->RouteCommand(Cmd::ViewIcons);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::ViewList).checked);
    EXPECT_TRUE(fixture.view->StateOf(Cmd::ViewIcons).checked);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::ViewThumbnails).checked);
    // With no row selected, these commands are disabled.
    EXPECT_FALSE(fixture.view->StateOf(Cmd::RenameFile).enabled);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::ConvertToPdf).enabled);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::PrintSelected).enabled);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::OpenSelected).enabled);
    fixture.List()->SelectRows({0});
    EXPECT_TRUE(fixture.view->StateOf(Cmd::PrintSelected).enabled);
    EXPECT_TRUE(fixture.view->StateOf(Cmd::OpenSelected).enabled);
    // A PDF among the selected rows, also before its row was loaded, enables the PDF entries.
    fixture.List()->SelectRows({int(Names().indexOf("beta.docx"))});
    EXPECT_FALSE(fixture.view->StateOf(Cmd::PdfPreview).enabled);
    fixture.List()->SelectRows({int(Names().indexOf("alpha 报告.pdf"))});
    EXPECT_TRUE(fixture.view->StateOf(Cmd::PdfPreview).enabled);
    // The row menu's exports are the program's: grey until the program has them.
    EXPECT_FALSE(fixture.view->StateOf(Cmd::ExportSelectedToZip).enabled);
    int exported = 0, ribbonExports = 0;
    // The export entry becomes enabled once the program's command router has a handler for it.
    // Routing it runs only that handler, not the ZIP export handler.
    fixture.browserHost.router.appCommands().on(Cmd::ExportZip, [&] { ++ribbonExports; });
    fixture.browserHost.router.appCommands().on(Cmd::ExportSelectedToZip, [&] { ++exported; });
    EXPECT_TRUE(fixture.view->StateOf(Cmd::ExportSelectedToZip).enabled);
    fixture.view->RouteCommand(Cmd::ExportSelectedToZip);
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(ribbonExports, 0) << "the ribbon's export preselects the pane's item, not the selection";
    // Only a type that converts enables "转换为 PDF": a PDF does not, a Word document does.
    auto convertItem = [&](int row) {
        fixture.List()->SelectRows({row});
        std::unique_ptr<QMenu> menu(fixture.view->BuildRowMenu({row}, nullptr));
        EXPECT_NE(menu, nullptr);
        bool enabled = false;
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->text() == QStringLiteral("转换为 PDF"))
                enabled = action->isEnabled();
            EXPECT_NE(action->text(), QStringLiteral("在 Windows 资源管理器中显示"));
        }
        return enabled;
    };
    EXPECT_FALSE(convertItem(int(Names().indexOf("alpha 报告.pdf"))));
    EXPECT_TRUE(convertItem(int(Names().indexOf("beta.docx"))));
}

TEST(LibraryCommandsPrint, PrintingUsesLpOrLibreOfficeAsArgumentVectors)
{
    struct Case
    {
        const char* path;
        const char* program;
    };
    // The PDF, PostScript, image and text files go to lp, and the office formats go to soffice. A
    // zip gets an empty program, meaning it has no print command. When a program is given, the
    // path is always the last argument.
    const Case cases[] = {{"/d/a b.pdf", "lp"},    {"/d/-x.ps", "lp"},       {"/d/p.PNG", "lp"},
                          {"/d/n.txt", "lp"},      {"/d/r.docx", "soffice"}, {"/d/s.xls", "soffice"},
                          {"/d/o.odp", "soffice"}, {"/d/z.zip", ""}};
    for (const Case& c : cases) {
        const auto command = LibraryCommands::PrintCommandFor(QString::fromUtf8(c.path), "/tmp/profile");
        EXPECT_EQ(command.program, QString::fromUtf8(c.program)) << c.path;
        if (!command.program.isEmpty()) {
            EXPECT_EQ(command.arguments.last(), QString::fromUtf8(c.path));
        }
    }
    // The "--" ends option parsing, so lp does not read a name that begins with a dash as an
    // option.
    EXPECT_EQ(LibraryCommands::PrintCommandFor("/d/-x.ps", "/tmp/p").arguments.first(), "--");
    // Without lp, LibreOffice prints what lp would have.
    for (const char* path : {"/d/n.txt", "/d/a b.pdf", "/d/p.PNG"})
        EXPECT_EQ(LibraryCommands::PrintCommandFor(QString::fromUtf8(path), "/tmp/p", false).program,
                  "soffice")
            << path;
    EXPECT_EQ(LibraryCommands::PrintCommandFor("/d/z.zip", "/tmp/p", false).program, "");
}

} // namespace
