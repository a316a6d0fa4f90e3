// The collection pane's trees as a user works them: the Delete key, dragging an item's files out
// and dropping files on the trees.

#include "PaneWait.h"
#include "StoreTestSql.h"
#include "ViewFixture.h"

#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/PaneImages.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/TCollections.h"
#include "store/tables/TSmartColl.h"

#include "command/CommandIds.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

using namespace CollectionItemData;

namespace {

// Counts what reaches the main window: a drop the trees refuse must not.
class WindowDrops : public QObject
{
public:
    // Returns false, so each event still goes on to the window. The filter only counts the drag
    // entries and drops that got as far as the window, and the drop test expects that count to
    // stay at zero.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)
            ++seen;
        return false;
    }
    // Drag-enter and drop events seen on the window since the filter was installed.
    int seen = 0;
};

// Counts the Enter and Escape presses that reach the main window.
class WindowKeys : public QObject
{
public:
    // Like WindowDrops, it never consumes an event: it returns false and only counts Return and
    // Escape presses. That lets the rename test check that the in-place editor keeps those keys to
    // itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // The KeyPress check above makes the event a QKeyEvent, so the cast holds.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Escape)
                ++seen;
        }
        return false;
    }
    int seen = 0;
};

// Each test starts from a library of three one-byte files and the collections 项目 (id 1500), its
// child 子 (id 1501) and the empty 空 (id 1502). Files a and b are filed in 项目, and one smart
// collection matches authors containing 王. Tree items carry their data in UserRole + 1. The cases
// below show that a collection's item data is its id plus kCollectionOffset, so item 1501 is 项目,
// 1502 is 子 and 1503 is 空.
class CollectionTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two of the three authors contain 王, so the smart collection made below holds a.txt and
        // c.txt but not b.txt.
        a = add("a.txt", "王明");
        b = add("b.txt", "李华");
        c = add("c.txt", "王芳");
        // A parent of -1 puts a collection at the top level; 1501 hangs under 1500.
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1500, '项目', -1);");
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1501, '子', 1500);");
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1502, '空', -1);");
        // Only 项目 gets files, so dragging 项目 offers a.txt and b.txt while 空 offers nothing.
        fixture.Execute(QStringLiteral("insert into Collections_has_Files values (1500, %1);").arg(a));
        fixture.Execute(QStringLiteral("insert into Collections_has_Files values (1500, %1);").arg(b));
        // The rows go in before Open so the panes load them with the library. The smart collection
        // needs the opened document's context, so it is created afterwards.
        ASSERT_TRUE(fixture.Open());
        panes = fixture.view->PaneSet();
        ASSERT_NE(panes, nullptr);
        ASSERT_TRUE(WaitForPanes(panes));
        CTSmartColl smart(fixture.doc->Context());
        smart.count = 1;
        smart.Field[0] = 0;     // author
        smart.Condition[0] = 0; // contains
        smart.Value[0] = "王";
        ASSERT_TRUE(smart.Create("王家"));
        // Tests write 0 in their case tables for this value, because it is only known once the
        // smart collection has its stored id.
        smartItem = kSmartCollectionBase + quint32(smart.id);
        // The panes were already loaded by Open, so they must reload to show the smart collection
        // created after it.
        Panel()->Reload();
    }
    // Writes a one-byte file under the fixture directory so the path exists on disk. It then
    // registers the file and returns the file id that the Collections_has_Files rows use.
    int add(const char* name, const char* author)
    {
        FixtureFile f;
        f.name = QString::fromUtf8(name);
        f.path = fixture.dir.path() + "/" + f.name;
        f.author = QString::fromUtf8(author);
        QFile file(f.path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return fixture.Add(f);
    }
    CCollectionPanel* Panel() const { return panes->Collections(); }
    // Collections go to the collection tree, and data from kAllFiles to 0x30007 inclusive goes to
    // the filter tree. Anything else, smartItem included, goes to the smart tree.
    QTreeWidget* TreeOf(quint32 item) const
    {
        if (IsCollection(item))
            return Panel()->CollectionTree();
        return item >= kAllFiles && item <= 0x30007 ? Panel()->FilterTree() : Panel()->SmartTree();
    }
    // Walks every item of the matching tree, nested ones included, and returns the first whose
    // UserRole + 1 data matches. It returns nullptr when none does, as after a delete.
    QTreeWidgetItem* ItemOf(quint32 data) const
    {
        for (QTreeWidgetItemIterator it(TreeOf(data)); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole + 1).toUInt() == data)
                return *it;
        }
        return nullptr;
    }
    // The name of a collection as stored, or "-" when it is gone.
    QString StoredName(int id) const
    {
        // Reads the database rather than the tree, so a check on it proves what was stored, not
        // just what is shown.
        CTCollections collections(&fixture.doc->Database());
        collections.SelectChildren(CTCollections::kAllCollections);
        for (; collections.rowLoaded(); collections.MoveNext()) {
            if (collections.id == id)
                return collections.Name;
        }
        return QStringLiteral("-");
    }
    // The pane's requests to the window, which is not asked itself (its handlers would open
    // dialogs).
    void InterceptCommands()
    {
        // Every existing receiver of commandRequested is dropped first, so the window's handlers
        // never run. The new lambda is tied to the panel's lifetime and only records each id in
        // requested.
        QObject::disconnect(Panel(), &CCollectionPanel::commandRequested, nullptr, nullptr);
        QObject::connect(Panel(), &CCollectionPanel::commandRequested, Panel(),
                         [this](int id) { requested.push_back(id); });
    }
    // A std::vector: comparing two empty QLists trips the sanitizer in this Qt.
    std::vector<int> requested;
    // As the window system delivers one: the second press comes with the double click.
    static void DoubleClick(QWidget* viewport, const QPoint& at)
    {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Gives the centre of the item's row in its tree's viewport coordinates, the frame the mouse
    // and drag events below use. It returns a null point when the item is missing, which callers
    // check with isNull.
    QPoint PointOf(quint32 data) const
    {
        QTreeWidgetItem* item = ItemOf(data);
        return item ? TreeOf(data)->visualItemRect(item).center() : QPoint();
    }
    // Counts every row in Collections, the library's own collections included, so tests subtract
    // those before comparing.
    int Collections() const
    {
        return StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from Collections;");
    }
    // Counts all smart collection rows; the delete test expects exactly the one made in SetUp,
    // then none.
    int SmartCollections() const
    {
        return StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from SmartCollections;");
    }

    // Holds the library's directory, document and view. gtest builds a new fixture object for each
    // test, so no test sees another's changes.
    ViewFixture fixture;
    // Set in SetUp once the panes are ready; Panel reads the collection pane from it.
    LibraryPanes* panes = nullptr;
    // File ids returned by add for a.txt, b.txt and c.txt.
    int a = 0, b = 0, c = 0;
    // Item data of the smart collection made in SetUp.
    quint32 smartItem = 0;
};

// Each case runs on the state the previous one left. Answering No keeps 项目, and the two filter
// items are asked about but not deleted. Yes then removes 项目 with 子, taking the count from 3 to 1,
// and finally the smart collection, from 1 to 0.
TEST_F(CollectionTreeTest, TheDeleteKeyAsksForEveryItemAndDeletesOnlyCollectionsAndSmartCollections)
{
    struct Case
    {
        quint32 item;
        int answer;
        const char* text;
        int collectionsLeft;
        int smartLeft;
    };
    // The library's own collections stay whatever happens here.
    const int others = Collections() - 3;
    // Three rows were added in SetUp, so collectionsLeft counts from 3 once the library's own rows
    // are taken away.
    const Case cases[] = {
        {1501, IStoreHost::No, "项目", 3, 1},
        {kIncompleteProperties, IStoreHost::Yes, "属性不完整", 3, 1},
        {0x30002, IStoreHost::Yes, "文档", 3, 1},
        {1501, IStoreHost::Yes, "项目", 1, 1}, // with its child
        {0, IStoreHost::Yes, "王家", 1, 0},
    };
    for (const Case& c : cases) {
        // A zero in the table stands for smartItem, which is only known after SetUp.
        const quint32 item = c.item == 0 ? smartItem : c.item;
        QTreeWidget* tree = TreeOf(item);
        ASSERT_NE(ItemOf(item), nullptr) << c.text;
        tree->setCurrentItem(ItemOf(item));
        tree->setFocus();
        // Clears what the host recorded so each case checks only its own prompt and caption.
        fixture.storeHost.questions.clear();
        fixture.storeHost.captions.clear();
        // The host answers the confirmation with this value; No must leave every count unchanged.
        fixture.storeHost.answer = c.answer;
        QTest::keyClick(tree, Qt::Key_Delete);
        // Lets the work queued by the key press finish before the store is counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(fixture.storeHost.questions,
                  QStringList{QStringLiteral("您确定要删除 '%1' 分类吗？").arg(QString::fromUtf8(c.text))});
        EXPECT_EQ(fixture.storeHost.captions, QStringList{QStringLiteral("删除分类")});
        EXPECT_EQ(Collections() - others, c.collectionsLeft) << c.text;
        EXPECT_EQ(SmartCollections(), c.smartLeft) << c.text;
    }
    // The deleted smart collection's previous sibling is chosen.
    EXPECT_EQ(Panel()->SelectedItemData(), kLastAdded);
}

// A drag starts when the mouse moves past startDragDistance with the button held. The runner set
// on the panel is called in place of running the drag, from inside the move event. That is how it
// can look at the list and the collection tree while the drag is live.
TEST_F(CollectionTreeTest, DraggingAnItemOutOffersItsFilesAndTheListTakesNoneMeanwhile)
{
    struct Case
    {
        quint32 item;
        QStringList names; // empty: nothing is dragged
    };
    const Case cases[] = {{1501, {"a.txt", "b.txt"}},
                          {0, {"a.txt", "c.txt"}},
                          {kAllFiles, {"a.txt", "b.txt", "c.txt"}},
                          {1503, {}}};
    for (const Case& c : cases) {
        const quint32 item = c.item == 0 ? smartItem : c.item;
        QStringList offered;
        bool listTook = true;
        bool treeTook = true;
        int drags = 0;
        // The lambda receives the mime data and deletes it itself once it has read the URLs.
        Panel()->SetDragRunner([&](QTreeWidget*, QMimeData* data) {
            ++drags;
            for (const QUrl& url : data->urls())
                offered << QFileInfo(url.toLocalFile()).fileName();
            listTook = fixture.List()->AcceptsFiles();
            // While the drag is out, the collection tree must refuse a drop on 项目; the test
            // expects false.
            treeTook = Panel()->CollectionTree()->TakesDropAt(PointOf(1501));
            delete data;
        });
        QTreeWidget* tree = TreeOf(item);
        const QPoint from = PointOf(item);
        ASSERT_FALSE(from.isNull()) << item;
        // Five pixels past the start distance make the move count as a drag start whatever the
        // platform setting is.
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent press(QEvent::MouseButtonPress, from, tree->viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        // Qt::NoButton is the button that changed, and Qt::LeftButton in the buttons marks the
        // left button as still held, which a drag start needs.
        QMouseEvent move(QEvent::MouseMove, to, tree->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        // Sorted so that the comparison does not depend on the order of the URLs.
        offered.sort();
        EXPECT_EQ(offered, c.names) << item;
        // 空 has no files, so it starts no drag at all rather than an empty one.
        EXPECT_EQ(drags, c.names.isEmpty() ? 0 : 1) << item;
        if (drags == 1) {
            EXPECT_FALSE(listTook);
            EXPECT_FALSE(treeTook);
        }
        // Checked after the runner returns: the list accepts files again and the panel no longer
        // reports a drag, so the drag-out state is undone each time.
        EXPECT_TRUE(fixture.List()->AcceptsFiles());
        EXPECT_FALSE(Panel()->DraggingOut());
        // The release ends the press so the next case starts without a held button.
        QMouseEvent release(QEvent::MouseButtonRelease, to, tree->viewport()->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
    }
}

// Every tree accepts the drag enter, so the event stops at the tree instead of passing up to the
// window. Only a collection accepts the move and the drop, and a taken drop adds the file to the
// library and files it in that collection.
TEST_F(CollectionTreeTest, DropsOnCollectionsAreTakenAndOtherItemsRefuseThemWithoutTheWindowSeeingThem)
{
    WindowDrops window;
    // The window is made to accept drops so that any drag event the trees let through would reach
    // it and be counted.
    fixture.host->setAcceptDrops(true);
    fixture.host->installEventFilter(&window);
    // A file not yet in the library, so a taken drop raises the Files count from 3 to 4.
    const QString fresh = fixture.dir.path() + "/fresh.txt";
    QFile file(fresh);
    file.open(QIODevice::WriteOnly);
    file.write("y");
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fresh)});
    struct Case
    {
        quint32 item;
        bool taken;
    };
    // 1502 is 子 and comes last, so the refused cases before it all still see three files.
    const Case cases[] = {{kLastAdded, false}, {0, false}, {0x30002, false}, {1502, true}};
    for (const Case& c : cases) {
        const quint32 item = c.item == 0 ? smartItem : c.item;
        QWidget* viewport = TreeOf(item)->viewport();
        const QPoint at = PointOf(item);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted()) << item;
        QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_EQ(move.isAccepted(), c.taken) << item;
        QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        EXPECT_EQ(drop.isAccepted(), c.taken) << item;
        EXPECT_EQ(StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from Files;"),
                  c.taken ? 4 : 3)
            << item;
        EXPECT_EQ(window.seen, 0) << item;
    }
    // The one taken drop filed the new file in 子, which had no files before.
    EXPECT_EQ(StoreTest::QueryInt(
                  fixture.doc->Database(),
                  "select count(*) from Collections_has_Files where Collections_idCollection = 1501;"),
              1);
}

TEST_F(CollectionTreeTest, EachGroupIsAsTallAsItsShownRowsAndFollowsExpanding)
{
    // Every row is measured as tall as the first filter row; the assert stops the test before
    // rowsShown could divide by zero.
    const int row = Panel()->FilterTree()->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    // Takes the frame off both edges and divides by the row height. For example, a 130-pixel tree
    // with a 1-pixel frame and 18-pixel rows shows 128 / 18 = 7 rows.
    auto rowsShown = [&](QTreeWidget* tree) { return (tree->height() - 2 * tree->frameWidth()) / row; };
    EXPECT_EQ(rowsShown(Panel()->FilterTree()), 7);
    // A scroll maximum of zero means all the filter rows fit with nothing left to scroll.
    EXPECT_EQ(Panel()->FilterTree()->verticalScrollBar()->maximum(), 0);
    // The library's four own collections, 项目 with its child and 空.
    EXPECT_EQ(rowsShown(Panel()->CollectionTree()), 7);
    EXPECT_EQ(rowsShown(Panel()->SmartTree()), 4);
    // Collapsing 项目 hides 子, so the collection tree shrinks by one row.
    ItemOf(1501)->setExpanded(false);
    EXPECT_EQ(rowsShown(Panel()->CollectionTree()), 6);
    // Collapsing kAllFiles takes the filter tree from 7 rows to 1, so the other six rows sit under
    // it.
    ItemOf(kAllFiles)->setExpanded(false);
    EXPECT_EQ(rowsShown(Panel()->FilterTree()), 1);
}

// The four listed names get pictures 14 to 17. A name that merely starts with one of them, like 工作
// 2, gets 18, and so does the empty name.
TEST(CollectionPaneImages, CollectionsArePicturedByTheirName)
{
    struct Case
    {
        const char* name;
        int image;
    };
    const Case cases[] = {{"财务", 14}, {"通用", 15}, {"个人", 16}, {"工作", 17}, {"工作 2", 18}, {"", 18}};
    for (const Case& c : cases)
        EXPECT_EQ(PaneImages::CollectionImage(QString::fromUtf8(c.name)), c.image) << c.name;
    // Every picture the pane uses is there, whatever icon theme the desktop has.
    for (int index : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_FALSE(PaneImages::Image(index).pixmap(16, 16).isNull()) << index;
}

TEST_F(CollectionTreeTest, ACollectionNamedWorkShowsTheWorkPictureAtAnyDepth)
{
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1600, '工作', 1500);");
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1601, '工作', -1);");
    // Reload so the tree shows the two rows inserted after the panes loaded.
    Panel()->Reload();
    // 工作 gets picture 17 both nested under 项目 (item 1601) and at the top level (item 1602).
    // Comparing cache keys checks that the icon is the very image PaneImages returns.
    for (quint32 item : {1601u, 1602u})
        EXPECT_EQ(ItemOf(item)->icon(0).cacheKey(), PaneImages::Image(17).cacheKey()) << item;
    EXPECT_EQ(ItemOf(1503)->icon(0).cacheKey(), PaneImages::Image(18).cacheKey());
}

TEST_F(CollectionTreeTest, DeletingACollectionTakesItsWholeSubtreeAndChoosesTheSiblingBeforeElseAfter)
{
    // Under 子 (id 1501): a, b (with c, then d below it), e.
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1600, 'a', 1501);");
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1601, 'b', 1501);");
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1602, 'c', 1601);");
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1603, 'd', 1602);");
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1604, 'e', 1501);");
    // d, three levels below 子, gets a file so the test can check that its link goes with the
    // subtree.
    fixture.Execute(QStringLiteral("insert into Collections_has_Files values (1603, %1);").arg(a));
    Panel()->Reload();
    // Every confirmation is answered Yes, so each Delete goes through.
    fixture.storeHost.answer = IStoreHost::Yes;
    struct Case
    {
        quint32 item;
        quint32 chosen;
        QList<int> gone;
    };
    // Each case deletes from the tree the previous one left. Deleting item 1602 (b) removes b, c
    // and d and selects a (1601). Deleting a, now the first child, selects e (1605), and deleting
    // e, the last one left, selects 子 (1502).
    const Case cases[] = {
        {1602, 1601, {1601, 1602, 1603}}, // the previous sibling
        {1601, 1605, {1600}},             // the first: the next one
        {1605, 1502, {1604}},             // the last one left: its parent
    };
    for (const Case& c : cases) {
        QTreeWidget* tree = Panel()->CollectionTree();
        ASSERT_NE(ItemOf(c.item), nullptr) << c.item;
        tree->setCurrentItem(ItemOf(c.item));
        QTest::keyClick(tree, Qt::Key_Delete);
        for (int id : c.gone) {
            EXPECT_EQ(StoredName(id), "-") << id;
            EXPECT_EQ(ItemOf(quint32(id) + kCollectionOffset), nullptr) << id;
        }
        // The chosen item must agree in the panel, in the view and in the tree's own selection.
        EXPECT_EQ(Panel()->SelectedItemData(), c.chosen) << c.item;
        EXPECT_EQ(fixture.view->SelectedCollectionItem(), c.chosen) << c.item;
        EXPECT_TRUE(ItemOf(c.chosen)->isSelected()) << c.item;
    }
    // The link added for d went with the subtree.
    EXPECT_EQ(StoreTest::QueryInt(
                  fixture.doc->Database(),
                  "select count(*) from Collections_has_Files where Collections_idCollection = 1603;"),
              0);
    // Deleting all of 子's children leaves 子 itself in place.
    EXPECT_EQ(StoredName(1501), "子");
}

TEST_F(CollectionTreeTest, ARenameInPlaceStoresWhatEnterEndsItWithEvenEmptyAndEscapeKeepsTheName)
{
    // Counts any Enter or Escape that escapes the in-place editor; the test expects none.
    WindowKeys window;
    fixture.host->installEventFilter(&window);
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1600, 'm', 1501);");
    fixture.Execute(
        "insert into Collections (idCollection, Name, idParentCollection) values (1601, 'n', 1501);");
    // Item 1602 is n (id 1601), the second of 子's children m and n.
    Panel()->Reload();
    struct Case
    {
        const char* typed;
        Qt::Key key;
        const char* stored;
        const char* first; // the first name of the level afterwards
    };
    // The cases run in order on the same item, so each starts from the name the previous one
    // stored.
    const Case cases[] = {
        {"zz", Qt::Key_Escape, "n", "m"},
        {"a", Qt::Key_Return, "a", "a"},       // the level is sorted by the new name
        {" b ", Qt::Key_Return, " b ", " b "}, // as typed, blanks included
        {"", Qt::Key_Return, "", ""},
    };
    CCollectionTree* tree = Panel()->CollectionTree();
    for (const Case& c : cases) {
        // Recomputed each time, because a rename re-sorts the level and can move n's row.
        const QPoint at = PointOf(1602);
        ASSERT_FALSE(at.isNull()) << c.typed;
        // Renaming is allowed only between the double click and the key that ends the edit.
        EXPECT_FALSE(tree->LabelEditAllowed());
        DoubleClick(tree->viewport(), at);
        ASSERT_TRUE(tree->LabelEditAllowed()) << c.typed;
        // The in-place editor is the index widget of the item's row; null means no edit opened.
        auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(tree->indexFromItem(ItemOf(1602))));
        ASSERT_NE(editor, nullptr) << c.typed;
        editor->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(editor, c.key);
        // Lets the commit queued by the key finish before the store is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(tree->LabelEditAllowed()) << c.typed;
        EXPECT_EQ(StoredName(1601), QString::fromUtf8(c.stored)) << c.typed;
        ASSERT_NE(ItemOf(1602), nullptr);
        EXPECT_EQ(ItemOf(1602)->text(0), QString::fromUtf8(c.stored)) << c.typed;
        // The first child of 子 shows the level's order: after Escape m stays first, and after each
        // Enter the new name sorts ahead of m.
        EXPECT_EQ(ItemOf(1502)->child(0)->text(0), QString::fromUtf8(c.first)) << c.typed;
    }
    EXPECT_EQ(window.seen, 0);
    // A name taken elsewhere in the tree is refused and the old one comes back.
    EXPECT_FALSE(tree->RenameItem(ItemOf(1502), "m"));
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredName(1501), "子");
    EXPECT_EQ(ItemOf(1502)->text(0), "子");
    // Outside a rename no key opens a name for editing.
    tree->setCurrentItem(ItemOf(1502));
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_EQ(tree->indexWidget(tree->indexFromItem(ItemOf(1502))), nullptr);
}

TEST_F(CollectionTreeTest, DoubleClicksEditSmartCollectionsRenameCollectionsAndNeverExpandOrCollapse)
{
    // Commands go to requested instead of the window, so the smart collection's edit request can
    // be checked without a dialog.
    InterceptCommands();
    struct Case
    {
        quint32 item;
        bool edits;
        std::vector<int> requested;
    };
    const Case cases[] = {{kAllFiles, false, {}},
                          {0x30002, false, {}},
                          {kLastAdded, false, {}},
                          {0, false, {Cmd::EditSmartCollection}},
                          {1501, true, {}}};
    for (const Case& c : cases) {
        const quint32 item = c.item == 0 ? smartItem : c.item;
        // Starts from the filter tree and switches to the collection or smart tree when FindItem
        // finds the item there.
        CCollectionTree* tree = Panel()->FilterTree();
        for (CCollectionTree* t : {Panel()->CollectionTree(), Panel()->SmartTree()}) {
            if (t->FindItem(item))
                tree = t;
        }
        // Recorded first so the test can show a double click leaves the expanded state as it was.
        const bool expanded = ItemOf(item)->isExpanded();
        requested.clear();
        DoubleClick(tree->viewport(), PointOf(item));
        EXPECT_EQ(ItemOf(item)->isExpanded(), expanded) << item;
        EXPECT_EQ(tree->LabelEditAllowed(), c.edits) << item;
        EXPECT_EQ(requested, c.requested) << item;
        // Whatever else it does, a double click selects the item.
        EXPECT_EQ(Panel()->SelectedItemData(), item) << item;
        // Escape ends the rename so the next case starts with no editor open.
        if (c.edits)
            QTest::keyClick(tree->indexWidget(tree->indexFromItem(ItemOf(item))), Qt::Key_Escape);
    }
    EXPECT_TRUE(ItemOf(kAllFiles)->isExpanded());
}

TEST_F(CollectionTreeTest, EachItemsMenuOffersItsCommandsAndSendsThemWhereTheyBelong)
{
    // Lists each entry as its text and the id in its data, with a submenu's entries indented by
    // two spaces. The menu is always built by the collection tree, so only the item data decides
    // the entries.
    auto entries = [&](quint32 item) {
        QMenu menu;
        Panel()->CollectionTree()->FillMenu(menu, item);
        QStringList shown;
        for (QAction* action : menu.actions()) {
            shown << QStringLiteral("%1 %2").arg(action->text()).arg(action->data().toInt());
            if (action->menu()) {
                for (QAction* sub : action->menu()->actions())
                    shown << QStringLiteral("  %1 %2").arg(sub->text()).arg(sub->data().toInt());
            }
        }
        return shown;
    };
    // The export submenu's own action carries no id (0), and its two entries carry the export
    // commands.
    const QStringList exports{"导出至 0", "  ZIP 压缩文档 1549", "  文件夹 1550"};
    EXPECT_EQ(entries(1501), QStringList({"删除 32977", "重命名 32978", "创建子分类 1551"}) + exports);
    EXPECT_EQ(
        entries(smartItem),
        QStringList({"删除 32977", QStringLiteral("编辑 %1").arg(Cmd::EditSmartCollection), "重命名 33037"}) +
            exports);
    // Items that are neither collections nor smart collections get only the export submenu.
    for (quint32 other : {kAllFiles, 0x30005u, kIncompleteProperties})
        EXPECT_EQ(entries(other), exports) << other;

    InterceptCommands();
    CCollectionTree* tree = Panel()->SmartTree();
    tree->setCurrentItem(ItemOf(smartItem));
    // Answering No keeps 王家, which the checks after the loop still select.
    fixture.storeHost.answer = IStoreHost::No;
    fixture.storeHost.questions.clear();
    // The first five ids go to the window through commandRequested. Delete is handled in the pane
    // itself and only asks the question, and 0 sends nothing.
    for (int id : std::initializer_list<int>{Cmd::ExportZip, Cmd::ExportFolder, Cmd::NewSubCollection,
                                             Cmd::EditSmartCollection, Cmd::RenameSmartCollection,
                                             Cmd::DeleteCollection, 0})
        tree->RouteMenuCommand(id);
    EXPECT_EQ(requested, (std::vector<int>{Cmd::ExportZip, Cmd::ExportFolder, Cmd::NewSubCollection,
                                           Cmd::EditSmartCollection, Cmd::RenameSmartCollection}));
    EXPECT_EQ(fixture.storeHost.questions, QStringList{"您确定要删除 '王家' 分类吗？"});
    // Rename in place opens a name only for a collection or a smart collection.
    tree->setCurrentItem(ItemOf(kLastAdded));
    tree->RouteMenuCommand(Cmd::RenameCollection);
    EXPECT_FALSE(tree->LabelEditAllowed());
    tree->setCurrentItem(ItemOf(smartItem));
    tree->RouteMenuCommand(Cmd::RenameCollection);
    EXPECT_TRUE(tree->LabelEditAllowed());
}

TEST_F(CollectionTreeTest, FilesDroppedOnEmptySpaceAreAddedWithoutACollectionAndFoldersAddNothing)
{
    const QString folder = fixture.dir.path() + "/folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile inside(folder + "/inside.txt");
    inside.open(QIODevice::WriteOnly);
    inside.close();
    const QString fresh = fixture.dir.path() + "/fresh.txt";
    QFile file(fresh);
    file.open(QIODevice::WriteOnly);
    file.close();
    CCollectionTree* tree = Panel()->CollectionTree();
    // Sixty extra pixels leave blank space at the bottom of the viewport, and the assert below
    // checks it holds no item.
    tree->setFixedHeight(tree->height() + 60);
    const QPoint empty(10, tree->viewport()->height() - 5);
    ASSERT_EQ(tree->itemAt(empty), nullptr);
    auto links = [&] {
        return StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from Collections_has_Files;");
    };
    // Links before the drops; files dropped on empty space must not change this count.
    const int linked = links();
    struct Case
    {
        QString path;
        int files;
    };
    // The folder leaves Files at 3, so neither it nor inside.txt is added. The plain file then
    // raises the count to 4.
    const Case cases[] = {{folder, 3}, {fresh, 4}};
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(c.path)});
        // Over a collection the tree marks it as the target, and unmarks it when the drag leaves.
        QDragEnterEvent enter(PointOf(1502), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent over(PointOf(1502), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &over);
        // While the drag is over 子 the tree marks 1502 as the drop target; leaving clears it to 0.
        EXPECT_EQ(tree->DropHighlight(), 1502u);
        QDragLeaveEvent leave;
        QApplication::sendEvent(tree->viewport(), &leave);
        EXPECT_EQ(tree->DropHighlight(), 0u);
        QDragEnterEvent again(empty, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &again);
        QDragMoveEvent move(empty, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        // Empty space takes the drag as a copy even for a folder, which then adds nothing.
        EXPECT_TRUE(move.isAccepted()) << c.path.toStdString();
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(empty, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted()) << c.path.toStdString();
        EXPECT_EQ(StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from Files;"), c.files)
            << c.path.toStdString();
        EXPECT_EQ(links(), linked) << c.path.toStdString();
    }
}

} // namespace
