/*
 * Tests how libraries open into windows of the main frame. Covers the table of open libraries,
 * missing and foreign files refused and left unchanged, a failed window freeing its slot, the new
 * and open library commands, the assistant's change and open-list calls, and the start library.
 * SetUp registers a factory giving a plain QObject for the PDF library id, and installs a prompt
 * handler that records each text and answers Ok. The table is cleared before the frame is made and
 * again after it is destroyed, so no test sees another's entries.
 */
#include "BrowserTestHost.h"
#include "LibraryFixture.h"

#include "AssistantHandshake.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "CommandRouter.h"
#include "LibraryOpening.h"
#include "MainFrame.h"
#include "OpenLibraryTable.h"
#include "Prompt.h"

#include "LibraryDoc.h"
#include "LibraryView.h"
#include "PdfComponentRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LibraryOpeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                       [] { return std::make_unique<QObject>(); });
        Prompt::setHandler([this](const Prompt::Request& request) {
            messages << request.text;
            return int(Prompt::Ok);
        });
        ClearOpenLibraries();
        frame = std::make_unique<CMainFrame>();
    }
    void TearDown() override
    {
        // The children go first: the frame's own handlers of their destruction must not outlive it.
        qDeleteAll(frame->mdiArea()->subWindowList());
        frame.reset();
        ClearOpenLibraries();
        Prompt::setHandler({});
    }

    QString Library(const QString& name)
    {
        const QString path = dir.path() + '/' + name;
        // Makes a fixture library under the temporary folder and returns its full path.
        EXPECT_TRUE(CreateFixtureLibrary(path));
        return path;
    }
    int Windows() const { return int(frame->mdiArea()->subWindowList().size()); }

    BrowserTestHost host;
    QTemporaryDir dir;
    std::unique_ptr<CMainFrame> frame;
    QStringList messages;
};

TEST_F(LibraryOpeningTest, ALibraryOpensOnceAndPathsDifferingInCaseAreTwo)
{
    const QString lower = Library("a.twk");
    const QString upper = Library("A.twk");
    EXPECT_TRUE(OpenLibrary(lower));
    // Opening a path that is already open succeeds without making a second window.
    EXPECT_TRUE(OpenLibrary(lower));
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(OpenLibrary(upper));
    EXPECT_EQ(Windows(), 2);
    auto* child = qobject_cast<CChildFrame*>(frame->mdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("a"));
    EXPECT_NE(qobject_cast<CLibraryView*>(child->view()), nullptr);
    // The table maps the path to the view shown in the window.
    EXPECT_EQ(FindOpenLibrary(lower), qobject_cast<CLibraryView*>(child->view()));
}

TEST_F(LibraryOpeningTest, ClosingAWindowFreesItsLibrary)
{
    const QString path = Library("closing.twk");
    ASSERT_TRUE(OpenLibrary(path));
    frame->mdiArea()->subWindowList().first()->close();
    // Closing defers the window's deletion; sending the deferred-delete events now runs it, and
    // that is what removes the library from the table.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsLibraryRegistered(path));
    EXPECT_TRUE(OpenLibrary(path));
    EXPECT_EQ(Windows(), 1);
}

TEST_F(LibraryOpeningTest, MissingAndForeignFilesAreRefusedAndLeftAlone)
{
    const QString missing = dir.path() + "/gone.twk";
    EXPECT_FALSE(OpenLibrary(missing));
    // A refused missing path is not created as an empty library.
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
    // One prompt for each of the two refusals.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(OpenLibraryCount(), 0);

    // A relative path is refused with the path error text.
    EXPECT_FALSE(OpenLibrary(QStringLiteral("relative.twk")));
    EXPECT_EQ(messages.last(), QStringLiteral("文件路径错误"));
}

TEST_F(LibraryOpeningTest, AWindowThatFailsToOpenFreesItsSlot)
{
    const QString path = Library("broken.twk");
    {
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(path));
        // With SetInfo emptied, the document cannot read its settings; the failure goes to the
        // host's messages, not through Prompt.
        db.Execute("delete from SetInfo");
        db.Close();
    }
    EXPECT_FALSE(OpenLibrary(path));
    EXPECT_EQ(Windows(), 0);
    EXPECT_FALSE(IsLibraryRegistered(path));
    EXPECT_EQ(host.messages, QStringList({QStringLiteral("获取存储库配置失败")}));
    // The program goes on: another library still opens.
    EXPECT_TRUE(OpenLibrary(Library("fine.twk")));
}

TEST_F(LibraryOpeningTest, NothingOpensWhenTheTableIsFull)
{
    // Every slot is filled; RegisterOpenLibrary returns 1 when a path gets a slot and 0 when none
    // is free.
    for (int i = 0; i < OpenLibraryTable::kSlots; ++i)
        ASSERT_EQ(RegisterOpenLibrary(QStringLiteral("/placeholder/%1.twk").arg(i)), 1);
    EXPECT_EQ(RegisterOpenLibrary(QStringLiteral("/placeholder/extra.twk")), 0);
    EXPECT_FALSE(OpenLibrary(Library("late.twk")));
    EXPECT_EQ(Windows(), 0);
    // Freeing any one slot is enough for the next library to open.
    UnregisterOpenLibrary(QStringLiteral("/placeholder/7.twk"));
    EXPECT_TRUE(OpenLibrary(Library("late.twk")));
}

TEST_F(LibraryOpeningTest, NewLibraryCreatesItAndNeverReplacesAnOpenOne)
{
    const QString path = dir.path() + "/Fresh.twk";
    // The chooser returns the same path for any choice, so each command works on that file.
    LibraryOpening::setChooser([&](LibraryOpening::Choice, const QString&, const QString&) { return path; });
    CommandRouter::instance().route(Cmd::NewLibrary);
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(path), LibraryOpening::FileKind::Library);
    EXPECT_TRUE(messages.isEmpty());

    // The second New Library asks for a path that is already open: it prompts once and opens
    // nothing.
    CommandRouter::instance().route(Cmd::NewLibrary);
    EXPECT_EQ(messages, QStringList({QStringLiteral("这个库已经存在并且是开放的,请关闭库并重试")}));
    EXPECT_EQ(Windows(), 1);

    // "Open library" on a file that is not a library refuses it.
    const QString text = dir.path() + "/readme.txt";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    LibraryOpening::setChooser([&](LibraryOpening::Choice, const QString&, const QString&) { return text; });
    CommandRouter::instance().route(Cmd::OpenLibrary);
    EXPECT_EQ(Windows(), 1);
    // The refused text file keeps its four bytes.
    EXPECT_EQ(QFileInfo(text).size(), 4);
    LibraryOpening::setChooser({});
}

TEST_F(LibraryOpeningTest, TheAssistantsChangeReloadsOnlyTheActiveLibrary)
{
    AssistantHandshake* handshake = AssistantHandshake::instance();
    ASSERT_NE(handshake, nullptr);
    // With no child window the call returns 0.
    EXPECT_EQ(handshake->OnLibraryChanged("/any.twk"), 0); // no child window
    const QString first = Library("first.twk");
    const QString second = Library("second.twk");
    ASSERT_TRUE(OpenLibrary(first));
    ASSERT_TRUE(OpenLibrary(second));
    frame->mdiArea()->setActiveSubWindow(frame->mdiArea()->subWindowList().at(1));
    CLibraryView* active = FindOpenLibrary(second);
    CLibraryView* other = FindOpenLibrary(first);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(other, nullptr);
    for (const QString& path : {first, second}) {
        CLibraryDatabase db;
        ASSERT_TRUE(db.OpenConnection(path));
        // Each library gets one file written through a separate connection, which the open
        // documents do not see until they reload.
        AddFixtureFile(db, FixtureFile{"/docs/new.pdf", "new.pdf"});
        db.Close();
    }
    // A change to the library in the inactive window still returns 1, yet neither document
    // reloads.
    EXPECT_EQ(handshake->OnLibraryChanged(first), 1);
    EXPECT_EQ(other->Document()->EntryCount(), 0);
    EXPECT_EQ(active->Document()->EntryCount(), 0);
    EXPECT_EQ(handshake->OnLibraryChanged(second), 1);
    EXPECT_EQ(active->Document()->EntryCount(), 1);
    EXPECT_EQ(other->Document()->EntryCount(), 0);
}

TEST_F(LibraryOpeningTest, TheStartLibraryIsMadeAndOpenedWhenNothingElseOpens)
{
    // The start library lives in the host's data folder under a fixed name.
    const QString path = LibraryOpening::StartLibraryPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/开始.db")));
    EXPECT_TRUE(path.startsWith(host.dataFolder()));
    OpenStartLibrary();
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(path), LibraryOpening::FileKind::Library);
    EXPECT_NE(FindOpenLibrary(path), nullptr);
}

TEST_F(LibraryOpeningTest, TheAssistantsListSkipsFilesThatAreGoneOrForeign)
{
    AssistantHandshake* handshake = AssistantHandshake::instance();
    const QString good = Library("listed.twk");
    const QString text = dir.path() + "/listed.txt";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    // The list holds a missing file, a text file, the good library twice and an empty string; only
    // one window opens and the call returns 1.
    EXPECT_EQ(handshake->OnOpenLibraries({dir.path() + "/gone.twk", text, good, good, QString()}), 1);
    EXPECT_EQ(Windows(), 1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/gone.twk"));
    EXPECT_EQ(QFileInfo(text).size(), 4);
    EXPECT_TRUE(messages.isEmpty()); // the list is taken quietly
}

// After first is removed, its slot lies free before second's slot, yet registering second again
// returns 0, so a free slot earlier in the table does not let a path in twice.
TEST(OpenLibraryTableTest, AFreeSlotBeforeTheLibrarysOwnDoesNotLetItInTwice)
{
    ClearOpenLibraries();
    EXPECT_EQ(RegisterOpenLibrary("/l/first.twk"), 1);
    EXPECT_EQ(RegisterOpenLibrary("/l/second.twk"), 1);
    EXPECT_EQ(UnregisterOpenLibrary("/l/first.twk"), 1);
    EXPECT_EQ(RegisterOpenLibrary("/l/second.twk"), 0);
    EXPECT_EQ(OpenLibraryCount(), 1);
    EXPECT_EQ(UnregisterOpenLibrary("/l/unknown.twk"), 0);
    // Setting a view for a path that is not in the table returns 0.
    EXPECT_EQ(SetOpenLibraryView("/l/unknown.twk", nullptr), 0);
    ClearOpenLibraries();
}

TEST(LibraryFileKinds, LibrariesAreToldFromOtherFiles)
{
    BrowserTestHost host;
    QTemporaryDir dir;
    const QString library = dir.path() + "/lib.twk";
    ASSERT_TRUE(CreateFixtureLibrary(library));
    // A fixture library, a zero-byte file, an absent path, a folder, and an SQLite file without
    // the library's tables each get their own kind.
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(library), LibraryOpening::FileKind::Library);
    QFile empty(dir.path() + "/new.twk");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(empty.fileName()), LibraryOpening::FileKind::Empty);
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(dir.path() + "/none.twk"), LibraryOpening::FileKind::Missing);
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(dir.path()), LibraryOpening::FileKind::NotLibrary);
    {
        CLibraryDatabase other;
        ASSERT_TRUE(other.OpenConnection(dir.path() + "/other.db"));
        other.Execute("create table Notes (x)");
        other.Close();
    }
    EXPECT_EQ(LibraryOpening::CheckLibraryFile(dir.path() + "/other.db"),
              LibraryOpening::FileKind::NotLibrary);
}

} // namespace
