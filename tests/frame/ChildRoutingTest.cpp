/*
 * Tests how CommandRouter passes a command id to the active child's view, then its document, then
 * the main frame's own handlers. The fixture gives the library template factories for TestDocument
 * and TestView, which register handlers that log to g_log, and counts the template's closing
 * calls. XDG_CONFIG_HOME is pointed into a temporary folder before the frame is made, so any
 * settings it writes stay there. Each test opens children through DocumentTemplates::openDocument,
 * adds them to the frame's MDI area, and checks routing, titles, status text and action states
 * after router.updateNow.
 */
#include "QtPrinters.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/ChildFrame.h"
#include "frame/DocumentTemplates.h"
#include "frame/MainFrame.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shared by every handler below and cleared in each SetUp.
QStringList g_log;

class TestDocument : public QObject, public CommandTargetBase
{
public:
    TestDocument()
    {
        // The document handles 91001 and 91002. The view also handles 91001, so a "doc91001" entry
        // would mean the view was passed over.
        commands().on(91001, [] { g_log << "doc91001"; }).on(91002, [] { g_log << "doc91002"; });
    }
};

class TestView : public QWidget, public CommandTargetBase
{
public:
    TestView()
    {
        // On update the view supplies the status pane's text, which the frame then shows.
        commands().on(91001, [] { g_log << "view91001"; }).onUpdate(Cmd::StatusPane, [](CommandState& s) {
            s.setText(QStringLiteral("共120个文件｜当前分类包含文件30个｜已选中2个文件"));
        });
    }
};

class ChildRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set before the frame is made, so every settings path it uses falls inside the temporary
        // home.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        g_log.clear();
        DocumentTemplate& t = templates.library();
        t.createDocument = [](const QString&) { return std::make_unique<TestDocument>(); };
        t.createView = [](QObject*, CChildFrame*) { return new TestView; };
        t.closing = [this](CChildFrame*) { ++closings; };
        frame = std::make_unique<CMainFrame>(router);
        frame->show();
    }
    void TearDown() override
    {
        // The frame goes first, while the router and templates it was built with still exist.
        frame.reset();
        router.frameCommands().remove(91001);
        router.frameCommands().remove(91003);
    }

    // A new child goes into the frame's MDI area, as the library windows put it there.
    CChildFrame* open(DocumentTemplate& docTemplate, const QString& path)
    {
        // The callback puts the new child into the frame's MDI area.
        return DocumentTemplates::openDocument(docTemplate, path,
                                               [this](CChildFrame* child) { frame->addChild(child); });
    }

    QTemporaryDir home;
    DocumentTemplates templates;
    CommandRouter router;
    std::unique_ptr<CMainFrame> frame;
    int closings = 0;
};

// 91001 goes to the view ahead of the document, 91002 has only a document handler, and 91003 falls
// through to the frame. The titles take the library file's base name, "Projects".
TEST_F(ChildRoutingTest, ActiveViewThenDocumentThenFrame)
{
    router.frameCommands().on(91001, [] { g_log << "frame91001"; });
    router.frameCommands().on(91003, [] { g_log << "frame91003"; });

    // No child: the frame takes it.
    router.route(91001);
    EXPECT_EQ(g_log, QStringList{"frame91001"});

    CChildFrame* child = open(templates.library(), "/libs/Projects.twk");
    ASSERT_NE(child, nullptr);
    frame->mdiArea()->setActiveSubWindow(child);
    EXPECT_EQ(frame->activeChild(), child);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Projects"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("沛澜智慧文档管理 - Projects"));

    g_log.clear();
    router.route(91001);
    router.route(91002);
    router.route(91003);
    EXPECT_EQ(g_log, (QStringList{"view91001", "doc91002", "frame91003"}));

    // The status pane shows what the active view says; the library export is enabled now.
    router.updateNow();
    EXPECT_EQ(frame->statusPane()->text(),
              QStringLiteral("共120个文件｜当前分类包含文件30个｜已选中2个文件"));
    EXPECT_TRUE(router.action(Cmd::ExportLibraryToZip)->isEnabled());

    // Closing the child tells its template, once, and takes it out of the chain.
    const QPointer<CChildFrame> closed = child;
    child->close();
    // The close finishes later, so the test waits up to 5 s for the child to be deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 5000));
    EXPECT_EQ(closings, 1);
    g_log.clear();
    router.route(91001);
    EXPECT_EQ(g_log, QStringList{"frame91001"});
    router.updateNow();
    EXPECT_FALSE(router.action(Cmd::ExportLibraryToZip)->isEnabled());
}

// Closing and destroying the main frame calls no template closing for its children, so the
// libraries stay recorded as open.
TEST_F(ChildRoutingTest, ClosingTheMainWindowLeavesTheLibrariesRecordedAsOpen)
{
    ASSERT_NE(open(templates.library(), "/libs/A.twk"), nullptr);
    ASSERT_NE(open(templates.library(), "/libs/B.twk"), nullptr);
    frame->close();
    frame.reset();
    EXPECT_EQ(closings, 0);
}

TEST_F(ChildRoutingTest, SearchMenuChecksTheFieldOfALibraryWindow)
{
    CChildFrame* child = open(templates.library(), "/libs/A.twk");
    ASSERT_NE(child, nullptr);
    frame->mdiArea()->setActiveSubWindow(child);
    // Routing SearchTitle sets the frame's search field and leaves the search text empty.
    router.route(Cmd::SearchTitle);
    EXPECT_EQ(frame->searchField(), CMainFrame::SearchTitle);
    EXPECT_EQ(frame->GetSearchText(), QString());
    router.updateNow();
    // After an update, only SearchTitle is checked among the ids from SearchAny to SearchTags.
    for (int id = Cmd::SearchAny; id <= Cmd::SearchTags; ++id)
        EXPECT_EQ(router.action(id)->isChecked(), id == Cmd::SearchTitle) << id;
}

// With a library view focused, Ctrl+W runs the frame's WatchedFolders command once. The child, its
// one subwindow and the closing count of 0 all stay as they were.
TEST_F(ChildRoutingTest, CtrlWRunsTheWatchedFoldersAndLeavesTheLibraryWindowOpen)
{
    int watched = 0;
    router.frameCommands().on(Cmd::WatchedFolders, [&] { ++watched; });
    QPointer<CChildFrame> child = open(templates.library(), "/libs/A.twk");
    ASSERT_FALSE(child.isNull());
    frame->mdiArea()->setActiveSubWindow(child);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    router.updateNow();
    QWidget* view = child->view();
    ASSERT_NE(view, nullptr);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setFocus();
    QTest::keySequence(view, QKeySequence(QStringLiteral("Ctrl+W")));
    // A close that Ctrl+W asked for would be queued: run what it queued, a deferred delete too.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(watched, 1);
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(closings, 0);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
    router.frameCommands().remove(Cmd::WatchedFolders);
}

TEST_F(ChildRoutingTest, TemplateWithoutFactoriesOpensNothing)
{
    // The PDF template has no factories, so opening gives nullptr and adds no subwindow.
    EXPECT_EQ(open(templates.pdf(), "/docs/a.pdf"), nullptr);
    EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty());
    // field(4) of the PDF template is ".pdf", and field(3) of the library template is its file
    // filter.
    EXPECT_EQ(templates.pdf().field(4), QStringLiteral(".pdf"));
    EXPECT_EQ(templates.library().field(3), QStringLiteral("Library Files (*.twkl)"));
}

} // namespace
