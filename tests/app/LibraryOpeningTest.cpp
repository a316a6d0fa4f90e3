/*
 * Tests how the program opens libraries into windows. A fixture builds a LibraryProgram over a
 * BrowserTestHost, whose messages list records each message shown, and offers helpers that make
 * fixture libraries, open them and count windows. OpenLibraryRegistry is the shared state most
 * tests inspect: a path is reserved, then bound to its view with setView, and released when the
 * window closes or opening fails, with a fixed number of slots and with spellings that resolve to
 * one file counted as one. Other tests drive commands through the router, the assistant handshake,
 * drops on the frame, the recent list and the start library, and check the file kinds
 * CheckLibraryFile tells apart.
 */
#include "BrowserTestHost.h"
#include "LibraryFixture.h"
#include "StoreTestSql.h"

#include "LibraryProgram.h"
#include "app/LibraryOpening.h"
#include "command/CommandIds.h"
#include "frame/ChildFrame.h"
#include "frame/RecentFileList.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "browser/document/LibraryDoc.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/filelist/FileListModel.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/window/LibraryView.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LibraryOpeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each XDG location points into the temporary dir, so config, data and cache paths
        // resolved from these variables land there and go with it.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + QString::fromLatin1(name)));
        // The PDF component is registered with a factory making a plain QObject, so the program
        // can create it without the PDF library.
        PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                       [] { return std::make_unique<QObject>(); });
        // Built after the environment and the registration are in place, so the program sees both.
        program = std::make_unique<LibraryProgram>(host);
        frame = program->frame.get();
    }
    void TearDown() override { program.reset(); }

    // Makes a fixture library in dir under the given name; a failed creation is recorded as a test
    // failure, but the path is still returned.
    QString Library(const QString& name)
    {
        const QString path = dir.path() + '/' + name;
        EXPECT_TRUE(CreateFixtureLibrary(path));
        return path;
    }
    int Windows() const { return program->windowCount(); }
    bool OpenLibrary(const QString& path) { return program->windows.openLibrary(path); }
    OpenLibraryRegistry& registry() { return program->registry; }

    BrowserTestHost host;
    QTemporaryDir dir;
    std::unique_ptr<LibraryProgram> program;
    // Borrowed from program and left dangling once TearDown resets it.
    CMainFrame* frame = nullptr;
};

TEST_F(LibraryOpeningTest, ALibraryOpensOnceAndPathsDifferingInCaseAreTwo)
{
    const QString lower = Library("a.twk");
    // These two names are different files only on a case-sensitive file system, which the test
    // expects: two windows.
    const QString upper = Library("A.twk");
    EXPECT_TRUE(OpenLibrary(lower));
    // Opening the same path again succeeds and reuses the window, so the count stays 1.
    EXPECT_TRUE(OpenLibrary(lower));
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(OpenLibrary(upper));
    EXPECT_EQ(Windows(), 2);
    auto* child = qobject_cast<CChildFrame*>(frame->mdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    // The child's title is the file's base name, here "a" for a.twk.
    EXPECT_EQ(child->windowTitle(), QStringLiteral("a"));
    EXPECT_NE(qobject_cast<CLibraryView*>(child->view()), nullptr);
    EXPECT_EQ(registry().find(lower), qobject_cast<CLibraryView*>(child->view()));
}

TEST_F(LibraryOpeningTest, ALibraryOpensOnceWhateverItsSpelling)
{
    const QString path = Library("one.twk");
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/sub"));
    // The symlink and the sub/../ path both resolve to one.twk, so each must be found in the
    // registry and must not open a second window.
    ASSERT_TRUE(QFile::link(path, dir.path() + "/link.twk"));
    ASSERT_TRUE(OpenLibrary(path));
    for (const QString& spelling : {dir.path() + "/link.twk", dir.path() + "/sub/../one.twk"}) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_TRUE(registry().contains(spelling));
        EXPECT_TRUE(OpenLibrary(spelling));
        EXPECT_EQ(Windows(), 1);
    }
    // A library not made yet is known by its canonical path.
    EXPECT_TRUE(registry().reserve(dir.path() + "/later.twk"));
    // The second spelling resolves to the path reserved just before, so it is refused even though
    // the file does not exist yet.
    EXPECT_FALSE(registry().reserve(dir.path() + "/sub/../later.twk"));
}

TEST_F(LibraryOpeningTest, ClosingAWindowFreesItsLibrary)
{
    const QString path = Library("closing.twk");
    ASSERT_TRUE(OpenLibrary(path));
    frame->mdiArea()->subWindowList().first()->close();
    // Closing defers the window's deletion; sending the DeferredDelete events deletes it now, so
    // the registry has released the path before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(registry().contains(path));
    EXPECT_TRUE(OpenLibrary(path));
    EXPECT_EQ(Windows(), 1);
}

TEST_F(LibraryOpeningTest, MissingAndForeignFilesAreRefusedAndLeftAlone)
{
    const QString missing = dir.path() + "/gone.twk";
    EXPECT_FALSE(OpenLibrary(missing));
    // A failed open of a missing path does not create the file.
    EXPECT_FALSE(QFile::exists(missing));

    const QString text = dir.path() + "/notes.twk";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    EXPECT_FALSE(OpenLibrary(text));
    QFile again(text);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not a library"));
    // One message for the missing file and one for the foreign one, with no window and no slot
    // left behind.
    EXPECT_EQ(host.messages.size(), 2);
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(registry().count(), 0);

    // A relative path is refused with its own message.
    EXPECT_FALSE(OpenLibrary(QStringLiteral("relative.twk")));
    EXPECT_EQ(host.messages.last(), QStringLiteral("文件路径错误"));
}

TEST_F(LibraryOpeningTest, AWindowThatFailsToOpenFreesItsSlot)
{
    const QString path = Library("broken.twk");
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(path));
        // Emptying SetInfo makes the library fail to open; the test expects its slot released and
        // exactly one message.
        StoreTest::Execute(db, "delete from SetInfo");
        db.Close();
    }
    EXPECT_FALSE(OpenLibrary(path));
    EXPECT_EQ(Windows(), 0);
    EXPECT_FALSE(registry().contains(path));
    EXPECT_EQ(host.messages, QStringList({QStringLiteral("获取存储库配置失败")}));
    // The program goes on: another library still opens.
    EXPECT_TRUE(OpenLibrary(Library("fine.twk")));
}

TEST_F(LibraryOpeningTest, NothingOpensWhenTheTableIsFull)
{
    // Fills every slot with paths that never exist, since reserve does not need the file.
    for (int i = 0; i < OpenLibraryRegistry::kSlots; ++i)
        ASSERT_TRUE(registry().reserve(QStringLiteral("/placeholder/%1.twk").arg(i)));
    EXPECT_FALSE(registry().reserve(QStringLiteral("/placeholder/extra.twk")));
    // With no free slot the open fails; releasing slot 7's path frees one, and the same library
    // then opens.
    EXPECT_FALSE(OpenLibrary(Library("late.twk")));
    EXPECT_EQ(Windows(), 0);
    registry().release(QStringLiteral("/placeholder/7.twk"));
    EXPECT_TRUE(OpenLibrary(Library("late.twk")));
}

TEST_F(LibraryOpeningTest, NewLibraryCreatesItAndNeverReplacesAnOpenOne)
{
    const QString path = dir.path() + "/Fresh.twk";
    // The chooser replaces the file dialog and always answers path.
    program->windows.setChooser([&](LibraryOpening::Choice, const QString&, const QString&) { return path; });
    program->router.route(Cmd::NewLibrary);
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(path), LibraryOpening::FileKind::Library);
    EXPECT_TRUE(host.messages.isEmpty());

    // The second NewLibrary names a library already open, so it is refused with a message and the
    // window count stays 1.
    program->router.route(Cmd::NewLibrary);
    EXPECT_EQ(host.messages, QStringList({QStringLiteral("这个库已经存在并且是开放的,请关闭库并重试")}));
    EXPECT_EQ(Windows(), 1);

    // "Open library" on a file that is not a library refuses it.
    const QString text = dir.path() + "/readme.txt";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    program->windows.setChooser([&](LibraryOpening::Choice, const QString&, const QString&) { return text; });
    program->router.route(Cmd::OpenLibrary);
    EXPECT_EQ(Windows(), 1);
    // The file still holds the 4 bytes of "text", so the refused open left it alone.
    EXPECT_EQ(QFileInfo(text).size(), 4);
}

TEST_F(LibraryOpeningTest, TheAssistantsChangeReloadsOnlyTheActiveLibrary)
{
    AssistantHandshake* handshake = program->handshake;
    ASSERT_NE(handshake, nullptr);
    // With no child window, the handshake answers 0.
    EXPECT_EQ(handshake->OnLibraryChanged("/any.twk"), 0); // no child window
    const QString first = Library("first.twk");
    const QString second = Library("second.twk");
    ASSERT_TRUE(OpenLibrary(first));
    ASSERT_TRUE(OpenLibrary(second));
    frame->mdiArea()->setActiveSubWindow(frame->mdiArea()->subWindowList().at(1));
    CLibraryView* active = registry().find(second);
    CLibraryView* other = registry().find(first);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(other, nullptr);
    for (const QString& path : {first, second}) {
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(path));
        // Both libraries get a new file on disk behind their open views.
        AddFixtureFile(db, FixtureFile{"/docs/new.pdf", "new.pdf"});
        db.Close();
    }
    // A change to the inactive library answers 1, yet neither view reloads; only a change to the
    // active library's path reloads the active view, as the next lines show.
    EXPECT_EQ(handshake->OnLibraryChanged(first), 1);
    EXPECT_EQ(other->Document()->EntryCount(), 0);
    EXPECT_EQ(active->Document()->EntryCount(), 0);
    EXPECT_EQ(handshake->OnLibraryChanged(second), 1);
    EXPECT_EQ(active->Document()->EntryCount(), 1);
    EXPECT_EQ(other->Document()->EntryCount(), 0);
}

TEST_F(LibraryOpeningTest, FilesDraggedOutOfTheProgramsTreeOrListOpenNothingWhenDroppedOnTheFrame)
{
    const QString path = Library("drag.twk");
    const QString file = dir.path() + "/report.txt";
    QFile(file).open(QIODevice::WriteOnly);
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(path));
        const int id = AddFixtureFile(db, FixtureFile{file, "report.txt"});
        StoreTest::Execute(
            db, "insert into Collections (idCollection, Name, idParentCollection) values (7, '项目', -1);");
        StoreTest::Execute(
            db, BoundSql(QStringLiteral("insert into Collections_has_Files values (7, ?);"), {id}));
        db.Close();
    }
    ASSERT_TRUE(OpenLibrary(path));
    CLibraryView* view = registry().find(path);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Document()->EntryCount(), 1);
    FileListModel* model = view->FileList()->Model();
    const auto fromOutside = [&] {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file)});
        return data;
    };
    // Each source's data carries the same file URL (checked below), so only the origin differs:
    // the frame accepts only data from outside the program.
    const struct
    {
        const char* source;
        QMimeData* data;
        bool opens;
    } drops[] = {
        {"collection tree", view->PaneSet()->Collections()->CollectionTree()->DragDataFor(8), false},
        {"file list", model->mimeData({model->index(0, 0)}), false},
        {"file manager", fromOutside(), true},
    };
    QSignalSpy dropped(frame, &CMainFrame::filesDropped);
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.source);
        ASSERT_NE(drop.data, nullptr);
        // The events do not take the data, so the unique_ptr frees it after each drop.
        std::unique_ptr<QMimeData> data(drop.data);
        ASSERT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
        const QPoint inFrame(frame->width() / 2, 5);
        QDragEnterEvent enter(inFrame, Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &enter);
        EXPECT_EQ(enter.isAccepted(), drop.opens);
        QDropEvent release(QPointF(inFrame), Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton,
                           Qt::NoModifier);
        // Cleared before each drop so the spy counts only this drop's signal.
        dropped.clear();
        QCoreApplication::sendEvent(frame, &release);
        EXPECT_EQ(dropped.size(), drop.opens ? 1 : 0);
    }
}

TEST_F(LibraryOpeningTest, ARecentEntryWhoseFileIsGoneIsNamedAndTakenOffTheList)
{
    const QString kept = dir.path() + "/kept.pdf";
    const QString gone = dir.path() + "/gone.pdf";
    QFile(kept).open(QIODevice::WriteOnly);
    // The gone file is listed first and kept second.
    RecentFileList::save({gone, kept});
    EXPECT_TRUE(program->windows.recentFileIsThere(kept));
    EXPECT_TRUE(host.messages.isEmpty());
    // Checking a gone entry shows one message naming it and removes it from the saved list,
    // leaving only kept.
    EXPECT_FALSE(program->windows.recentFileIsThere(gone));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(gone));
    EXPECT_EQ(RecentFileList::load(), QStringList{kept});
}

TEST_F(LibraryOpeningTest, TheStartLibraryIsMadeAndOpenedWhenNothingElseOpens)
{
    const QString path = LibraryOpening::StartLibraryPath(host);
    // The start library sits under the host's data folder with a fixed file name.
    EXPECT_TRUE(path.endsWith(QStringLiteral("/开始.db")));
    EXPECT_TRUE(path.startsWith(host.dataFolder()));
    program->windows.openStartLibrary();
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(path), LibraryOpening::FileKind::Library);
    EXPECT_NE(registry().find(path), nullptr);
}

// The start library becomes the default library only where there is none to keep.
TEST_F(LibraryOpeningTest, TheStartLibraryKeepsADefaultLibraryThatIsThere)
{
    // The settings are stored in their own file in dir.
    ASSERT_TRUE(program->settings.Open(dir.path() + "/DefaultLibrary.twk", host));
    const QString start = LibraryOpening::StartLibraryPath(host);
    const QString chosen = Library("chosen.twk");
    const struct
    {
        const char* label;
        QString recorded;
        QString after;
    } cases[] = {
        {"none recorded", QString(), start},
        {"the chosen one", chosen, chosen},
        {"one that is gone", dir.path() + "/gone.twk", start},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(program->settings.SetDefaultLibrary(c.recorded), 1) << c.label;
        program->windows.openStartLibrary();
        EXPECT_NE(registry().find(start), nullptr) << c.label;
        QString now;
        ASSERT_EQ(program->settings.GetDefaultLibrary(now), 1) << c.label;
        EXPECT_EQ(now, c.after) << c.label;
    }
    program->settings.Close();
}

TEST_F(LibraryOpeningTest, TheAssistantsListSkipsFilesThatAreGoneOrForeign)
{
    AssistantHandshake* handshake = program->handshake;
    const QString good = Library("listed.twk");
    const QString text = dir.path() + "/listed.txt";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    // The list holds a missing path, a foreign file, the good library twice and an empty string;
    // the good one opens once and the call answers 1.
    EXPECT_EQ(handshake->OnOpenLibraries({dir.path() + "/gone.twk", text, good, good, QString()}), 1);
    EXPECT_EQ(Windows(), 1);
    // The missing path is not created and the foreign file keeps its 4 bytes.
    EXPECT_FALSE(QFile::exists(dir.path() + "/gone.twk"));
    EXPECT_EQ(QFileInfo(text).size(), 4);
    // One message names both, after the list was taken.
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(dir.path() + "/gone.twk"));
    EXPECT_TRUE(host.messages.first().contains(text));
    EXPECT_FALSE(host.messages.first().contains(good));
}

TEST(OpenLibraryRegistryTest, AFreeSlotBeforeTheLibrarysOwnDoesNotLetItInTwice)
{
    OpenLibraryRegistry registry;
    EXPECT_TRUE(registry.reserve("/l/first.twk"));
    EXPECT_TRUE(registry.reserve("/l/second.twk"));
    // Releasing first leaves a free slot before second's; reserving second again must still find
    // its own slot and refuse, keeping count at 1.
    EXPECT_TRUE(registry.release("/l/first.twk"));
    EXPECT_FALSE(registry.reserve("/l/second.twk"));
    EXPECT_EQ(registry.count(), 1);
    // A path never reserved can be neither released nor bound to a view.
    EXPECT_FALSE(registry.release("/l/unknown.twk"));
    EXPECT_FALSE(registry.setView("/l/unknown.twk", nullptr, 0));
}

TEST(OpenLibraryRegistryTest, OpeningAndClosingAreAnnouncedExceptWhileTheProgramEnds)
{
    BrowserTestHost host;
    QTemporaryDir dir;
    const QString path = dir.path() + "/Shown.twk";
    ASSERT_TRUE(CreateFixtureLibrary(path));
    CLibraryDoc doc(path, host, host.properties);
    // A minimal browser host that supplies only the command router the view needs.
    struct Host : IBrowserHost
    {
        CommandRouter router;
        CommandRouter& commandRouter() override { return router; }
    } viewHost;
    CLibraryView view(&doc, viewHost, nullptr);

    OpenLibraryRegistry registry;
    QStringList events;
    QObject::connect(&registry, &OpenLibraryRegistry::opened, [&](const QString& p, int mode) {
        events << QStringLiteral("opened %1 %2").arg(mode).arg(p);
    });
    QObject::connect(&registry, &OpenLibraryRegistry::closed, [&](const QString& p, int mode) {
        events << QStringLiteral("closed %1 %2").arg(mode).arg(p);
    });
    ASSERT_TRUE(registry.reserve(path));
    // Reserving alone emits nothing; setView emits opened with the mode passed in, and release
    // emits closed with that mode.
    EXPECT_TRUE(events.isEmpty()); // nothing is shown yet
    ASSERT_TRUE(registry.setView(path, &view, 1));
    EXPECT_EQ(registry.find(path), &view);
    ASSERT_EQ(registry.shown().size(), 1);
    EXPECT_EQ(registry.shown().first().mode, 1);
    ASSERT_TRUE(registry.release(path));
    EXPECT_EQ(events, QStringList({"opened 1 " + path, "closed 1 " + path}));

    events.clear();
    ASSERT_TRUE(registry.reserve(path));
    ASSERT_TRUE(registry.setView(path, &view, 0));
    // Once the program is ending, release emits no closed signal.
    registry.setProgramEnding(true);
    ASSERT_TRUE(registry.release(path));
    EXPECT_EQ(events, QStringList({"opened 0 " + path}));
}

TEST(LibraryFileKinds, LibrariesAreToldFromOtherFiles)
{
    BrowserTestHost host;
    QTemporaryDir dir;
    const QString library = dir.path() + "/lib.twk";
    ASSERT_TRUE(CreateFixtureLibrary(library));
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(library), LibraryOpening::FileKind::Library);
    QFile empty(dir.path() + "/new.twk");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(empty.fileName()), LibraryOpening::FileKind::Empty);
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(dir.path() + "/none.twk"), LibraryOpening::FileKind::Missing);
    // A directory is NotLibrary, not Missing.
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(dir.path()), LibraryOpening::FileKind::NotLibrary);
    {
        CLibraryDatabase other;
        ASSERT_TRUE(other.OpenConnection(dir.path() + "/other.db"));
        // A database holding only an unrelated table is also NotLibrary.
        StoreTest::Execute(other, "create table Notes (x)");
        other.Close();
    }
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(dir.path() + "/other.db"),
              LibraryOpening::FileKind::NotLibrary);
}

} // namespace
