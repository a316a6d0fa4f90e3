#include "ViewFixture.h"

#include "browser/panes/BrowserPanel.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/PreviewPanel.h"
#include "browser/panes/TagsPanel.h"
#include "ui/OutlookBar.h"

#include <QDockWidget>
#include <QListView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBox>

#include <string>

namespace {

// Where the tags pane puts its list and its mode buttons in a panel of the given size.
void ExpectTagsLayout(const CTagsPanel& pane)
{
    const QSize area = pane.panel()->size();
    const int listWidth = area.width() - 30;
    EXPECT_EQ(pane.List()->geometry(), QRect(15, 0, listWidth, area.height() - 75));
    EXPECT_EQ(pane.List()->columnWidth(0), listWidth * 2 / 3);
    EXPECT_EQ(pane.List()->columnWidth(1), listWidth - listWidth * 2 / 3 - 4);
    auto* any = pane.panel()->findChild<QRadioButton*>(QStringLiteral("matchAny1081"));
    auto* all = pane.panel()->findChild<QRadioButton*>(QStringLiteral("matchAll1080"));
    ASSERT_TRUE(any && all);
    EXPECT_EQ(any->pos(), QPoint(15, area.height() - 30));
    EXPECT_EQ(all->pos(), QPoint(15, area.height() - 60));
}

TEST(DialogBarPanes, TheTagsPaneLoadsAndLaysOutOnceInitialisedAndFollowsEveryResize)
{
    ViewFixture fixture;
    FixtureFile file;
    file.name = QStringLiteral("a.pdf");
    file.path = fixture.dir.filePath(file.name);
    const int id = fixture.Add(file);
    fixture.Execute("insert into Tags (idTag, Name) values (1200, '红');");
    fixture.Execute(
        QStringLiteral("insert into Files_has_Tags (Files_idFile, Tags_idTag) values (%1, 1200);").arg(id));
    ASSERT_TRUE(fixture.Open());

    CTagsPanel pane(fixture.doc->Context());
    // Before its initialisation the pane has no controls, and a refresh reads nothing.
    EXPECT_EQ(pane.List(), nullptr);
    pane.Refresh();
    EXPECT_FALSE(pane.Loading());
    QSignalSpy loaded(&pane, &CTagsPanel::loaded);
    ASSERT_TRUE(pane.initialize());
    ASSERT_NE(pane.List(), nullptr);
    // The first refresh read the counts; the first layout placed the controls in the default size.
    ASSERT_TRUE(!loaded.isEmpty() || loaded.wait(10000));
    ASSERT_EQ(pane.List()->topLevelItemCount(), 1);
    EXPECT_EQ(pane.List()->topLevelItem(0)->text(0), QStringLiteral("红"));
    EXPECT_EQ(pane.List()->topLevelItem(0)->text(1), QStringLiteral("1"));
    EXPECT_EQ(pane.panel()->size(), pane.defaultSize());
    ExpectTagsLayout(pane);
    EXPECT_EQ(pane.memDC().allocations(), 0);

    pane.resize(260, 520);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.size() == QSize(260, 520); }, 5000));
    ASSERT_GT(pane.panel()->width(), 0);
    EXPECT_EQ(pane.memDC().image().size(), pane.panel()->size());
    EXPECT_EQ(pane.memDC().allocations(), 1);
    ExpectTagsLayout(pane);

    // The same size again makes no new surface; a panel of no width leaves surface and layout.
    pane.resize(260, 520);
    // The platform's answer to a resize is queued: one turn of the loop delivers whatever it said.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.memDC().allocations(), 1);
    const QSize before = pane.panel()->size();
    const QRect listBefore = pane.List()->geometry();
    pane.panel()->resize(0, before.height());
    EXPECT_EQ(pane.memDC().image().size(), before);
    EXPECT_EQ(pane.List()->geometry(), listBefore);

    pane.resize(340, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.size() == QSize(340, 600); }, 5000));
    EXPECT_EQ(pane.memDC().allocations(), 2);
    EXPECT_EQ(pane.memDC().image().size(), pane.panel()->size());
    ExpectTagsLayout(pane);
}

TEST(DialogBarPanes, TheLibraryWindowDocksThePanesThemselvesAndShowsTheCollectionsInTheOutlookBar)
{
    ViewFixture fixture;
    ASSERT_TRUE(fixture.Open());
    LibraryPanes* panes = fixture.view->PaneSet();
    ASSERT_NE(panes, nullptr);
    QMainWindow* host = fixture.host.get();

    // Four docks and no wrapper around a pane.
    EXPECT_EQ(host->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly).size(), 4);
    struct Dock
    {
        QDockWidget* dock;
        const char* caption;
        Qt::DockWidgetArea area;
        bool visible;
    };
    const Dock docks[] = {
        {panes->Browser(), "Browser", Qt::TopDockWidgetArea, true},
        {panes->Tags(), "Tags", Qt::RightDockWidgetArea, true},
        {panes->Preview(), "Preview", Qt::LeftDockWidgetArea, false},
        {panes->Shortcuts(), "默认库", Qt::LeftDockWidgetArea, true},
    };
    for (const Dock& d : docks) {
        EXPECT_EQ(d.dock->parentWidget(), host) << d.caption;
        EXPECT_EQ(d.dock->windowTitle(), QString::fromUtf8(d.caption));
        EXPECT_EQ(host->dockWidgetArea(d.dock), d.area) << d.caption;
        EXPECT_EQ(d.dock->isVisible(), d.visible) << d.caption;
    }
    for (CTWKDialogBar* pane :
         std::initializer_list<CTWKDialogBar*>{panes->Browser(), panes->Tags(), panes->Preview()})
        EXPECT_TRUE(pane->isInitialized()) << pane->windowTitle().toStdString();

    // The outlook bar's single page "默认库" holds the collection pane.
    COutlookBar* bar = panes->Shortcuts();
    ASSERT_EQ(bar->outlookWnd()->count(), 1);
    EXPECT_EQ(bar->outlookWnd()->itemText(0), QStringLiteral("默认库"));
    EXPECT_FALSE(bar->outlookWnd()->itemIcon(0).isNull());
    EXPECT_EQ(bar->outlookWnd()->currentWidget(), bar->page());
    EXPECT_TRUE(bar->page()->isAncestorOf(panes->Collections()));
    EXPECT_TRUE(panes->Collections()->isVisible());
    EXPECT_GT(panes->Collections()->FilterTree()->topLevelItemCount(), 0);
}

// The library window's panes in a child window of a maximised main window: 1920 x 1080 at a
// scale of 1.5, at 1, and a small window. The browser pane leaves the file list most of the height
// and still shows several values in each column.
class BrowserPaneHeight : public ::testing::TestWithParam<QSize>
{};

TEST_P(BrowserPaneHeight, TheFileListKeepsMostOfTheHeightAndEachColumnShowsSeveralValues)
{
    ViewFixture fixture;
    ASSERT_TRUE(fixture.Open());
    QMainWindow* host = fixture.host.get();
    host->resize(GetParam());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->size() == GetParam(); }, 5000));
    QCoreApplication::processEvents();
    CBrowserPanel* browser = fixture.view->PaneSet()->Browser();
    ASSERT_TRUE(browser->isVisible());
    EXPECT_LE(browser->height(), host->height() / 3);
    EXPECT_GE(fixture.view->height(), host->height() * 6 / 10);
    QListView* list = browser->panel()->findChild<QListView*>(QStringLiteral("browserList0"));
    ASSERT_NE(list, nullptr);
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_GE(list->viewport()->height() / row, 5);
}

INSTANTIATE_TEST_SUITE_P(Windows, BrowserPaneHeight,
                         ::testing::Values(QSize(1280, 520), QSize(1920, 880), QSize(900, 600)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

} // namespace
