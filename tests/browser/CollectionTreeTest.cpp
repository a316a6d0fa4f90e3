// The collection pane's trees as a user works them: the Delete key, dragging an item's files out
// and dropping files on the trees.

#include "PaneWait.h"
#include "StoreTestSql.h"
#include "ViewFixture.h"

#include "browser/CollectionPanel.h"
#include "browser/LibraryPanes.h"
#include "browser/PaneImages.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/TCollections.h"
#include "store/tables/TSmartColl.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

using namespace CollectionItemData;

namespace {

// Counts what reaches the main window: a drop the trees refuse must not.
class WindowDrops : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)
            ++seen;
        return false;
    }
    int seen = 0;
};

class CollectionTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a = add("a.txt", "王明");
        b = add("b.txt", "李华");
        c = add("c.txt", "王芳");
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1500, '项目', -1);");
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1501, '子', 1500);");
        fixture.Execute(
            "insert into Collections (idCollection, Name, idParentCollection) values (1502, '空', -1);");
        fixture.Execute(QStringLiteral("insert into Collections_has_Files values (1500, %1);").arg(a));
        fixture.Execute(QStringLiteral("insert into Collections_has_Files values (1500, %1);").arg(b));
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
        smartItem = kSmartCollectionBase + quint32(smart.id);
        Panel()->Reload();
    }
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
    QTreeWidget* TreeOf(quint32 item) const
    {
        if (IsCollection(item))
            return Panel()->CollectionTree();
        return item >= kAllFiles && item <= 0x30007 ? Panel()->FilterTree() : Panel()->SmartTree();
    }
    QTreeWidgetItem* ItemOf(quint32 data) const
    {
        for (QTreeWidgetItemIterator it(TreeOf(data)); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole + 1).toUInt() == data)
                return *it;
        }
        return nullptr;
    }
    QPoint PointOf(quint32 data) const
    {
        QTreeWidgetItem* item = ItemOf(data);
        return item ? TreeOf(data)->visualItemRect(item).center() : QPoint();
    }
    int Collections() const
    {
        return StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from Collections;");
    }
    int SmartCollections() const
    {
        return StoreTest::QueryInt(fixture.doc->Database(), "select count(*) from SmartCollections;");
    }

    ViewFixture fixture;
    LibraryPanes* panes = nullptr;
    int a = 0, b = 0, c = 0;
    quint32 smartItem = 0;
};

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
    const Case cases[] = {
        {1501, IStoreHost::No, "项目", 3, 1},
        {kIncompleteProperties, IStoreHost::Yes, "属性不完整", 3, 1},
        {0x30002, IStoreHost::Yes, "文档", 3, 1},
        {1501, IStoreHost::Yes, "项目", 1, 1}, // with its child
        {0, IStoreHost::Yes, "王家", 1, 0},
    };
    for (const Case& c : cases) {
        const quint32 item = c.item == 0 ? smartItem : c.item;
        QTreeWidget* tree = TreeOf(item);
        ASSERT_NE(ItemOf(item), nullptr) << c.text;
        tree->setCurrentItem(ItemOf(item));
        tree->setFocus();
        fixture.storeHost.questions.clear();
        fixture.storeHost.captions.clear();
        fixture.storeHost.answer = c.answer;
        QTest::keyClick(tree, Qt::Key_Delete);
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
        Panel()->SetDragRunner([&](QTreeWidget*, QMimeData* data) {
            ++drags;
            for (const QUrl& url : data->urls())
                offered << QFileInfo(url.toLocalFile()).fileName();
            listTook = fixture.List()->AcceptsFiles();
            treeTook = Panel()->TakesDropAt(Panel()->CollectionTree(), PointOf(1501));
            delete data;
        });
        QTreeWidget* tree = TreeOf(item);
        const QPoint from = PointOf(item);
        ASSERT_FALSE(from.isNull()) << item;
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent press(QEvent::MouseButtonPress, from, tree->viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, to, tree->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        offered.sort();
        EXPECT_EQ(offered, c.names) << item;
        EXPECT_EQ(drags, c.names.isEmpty() ? 0 : 1) << item;
        if (drags == 1) {
            EXPECT_FALSE(listTook);
            EXPECT_FALSE(treeTook);
        }
        EXPECT_TRUE(fixture.List()->AcceptsFiles());
        EXPECT_FALSE(Panel()->DraggingOut());
        QMouseEvent release(QEvent::MouseButtonRelease, to, tree->viewport()->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
    }
}

TEST_F(CollectionTreeTest, DropsOnCollectionsAreTakenAndOtherItemsRefuseThemWithoutTheWindowSeeingThem)
{
    WindowDrops window;
    fixture.host->setAcceptDrops(true);
    fixture.host->installEventFilter(&window);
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
    EXPECT_EQ(StoreTest::QueryInt(
                  fixture.doc->Database(),
                  "select count(*) from Collections_has_Files where Collections_idCollection = 1501;"),
              1);
}

TEST_F(CollectionTreeTest, EachGroupIsAsTallAsItsShownRowsAndFollowsExpanding)
{
    const int row = Panel()->FilterTree()->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    auto rowsShown = [&](QTreeWidget* tree) { return (tree->height() - 2 * tree->frameWidth()) / row; };
    EXPECT_EQ(rowsShown(Panel()->FilterTree()), 7);
    EXPECT_EQ(Panel()->FilterTree()->verticalScrollBar()->maximum(), 0);
    // The library's four own collections, 项目 with its child and 空.
    EXPECT_EQ(rowsShown(Panel()->CollectionTree()), 7);
    EXPECT_EQ(rowsShown(Panel()->SmartTree()), 4);
    ItemOf(1501)->setExpanded(false);
    EXPECT_EQ(rowsShown(Panel()->CollectionTree()), 6);
    ItemOf(kAllFiles)->setExpanded(false);
    EXPECT_EQ(rowsShown(Panel()->FilterTree()), 1);
}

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
    Panel()->Reload();
    for (quint32 item : {1601u, 1602u})
        EXPECT_EQ(ItemOf(item)->icon(0).cacheKey(), PaneImages::Image(17).cacheKey()) << item;
    EXPECT_EQ(ItemOf(1503)->icon(0).cacheKey(), PaneImages::Image(18).cacheKey());
}

} // namespace
