// Under the private session bus, with the real assistant program: libraries left open when the
// program ends reopen at its next start, those closed by their window do not.

#include "BrowserTestHost.h"
#include "LibraryFixture.h"

#include "AssistantHandshake.h"
#include "AssistantLink.h"
#include "BusNames.h"
#include "ChildFrame.h"
#include "LibraryOpening.h"
#include "MainFrame.h"
#include "OpenLibraryTable.h"
#include "Prompt.h"

#include "LibraryDoc.h"
#include "PdfComponentRegistry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks done before each pass, so a condition that is already true returns without processing
// events. Each pass processes events for up to 50 ms, and the wait gives false once ms, 15 seconds
// by default, have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Windows that are not CChildFrame, or whose document is not a CLibraryDoc, are skipped. The paths
// are sorted so comparisons ignore window order.
QStringList OpenPaths(CMainFrame& frame)
{
    QStringList paths;
    for (QMdiSubWindow* window : frame.mdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        if (auto* doc = child ? qobject_cast<CLibraryDoc*>(child->document()) : nullptr)
            paths << doc->Path();
    }
    paths.sort();
    return paths;
}

void DropFrame(std::unique_ptr<CMainFrame>& frame)
{
    // Ending the program: its windows go without reporting their libraries closed.
    frame->close();
    // Deferred deletions are flushed before the frame is destroyed; ClearOpenLibraries is called
    // only once the frame is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame.reset();
    ClearOpenLibraries();
}

class ReopenBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus = QDBusConnection::sessionBus();
        // Without a session bus or the built assistant program the test is skipped, not failed.
        if (!bus.isConnected())
            GTEST_SKIP() << "no session bus";
        const QString program = QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentAssistant");
        if (!QFileInfo::exists(program))
            GTEST_SKIP() << "the assistant is not built";
        // The test process claims the application's service name itself.
        ASSERT_TRUE(bus.registerService(TarnwickBus::kApplicationService));
        PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                       [] { return std::make_unique<QObject>(); });
        // Every prompt is answered Ok, so no dialog waits for input.
        Prompt::setHandler([](const Prompt::Request&) { return int(Prompt::Ok); });
        assistant.setProgram(program);
        // The assistant's error output goes to the test's own.
        assistant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        assistant.start();
        // The test continues only once the assistant's service name is registered on the bus.
        ASSERT_TRUE(
            WaitFor([&] { return bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }));
    }
    void TearDown() override
    {
        // A frame a test left behind is dropped first; then the assistant is stopped, waiting up
        // to 5 seconds.
        if (frame)
            DropFrame(frame);
        assistant.terminate();
        assistant.waitForFinished(5000);
        bus.unregisterService(TarnwickBus::kApplicationService);
        Prompt::setHandler({});
    }

    // A new main frame, greeted back by the assistant.
    void Start()
    {
        frame = std::make_unique<CMainFrame>();
        ASSERT_NE(AssistantHandshake::instance(), nullptr);
        // The link has an assistant address only after the assistant has answered the handshake.
        ASSERT_TRUE(WaitFor([] {
            AssistantLink* link = AssistantHandshake::instance()->link();
            return link && !link->assistantAddress().isEmpty();
        }));
    }

    BrowserTestHost host;
    QTemporaryDir dir;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QProcess assistant;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ReopenBusTest, LibrariesLeftOpenReopenAtTheNextStart)
{
    const QString kept = dir.path() + "/Kept.twk";
    const QString closed = dir.path() + "/Closed.twk";
    const QString gone = dir.path() + "/Gone.twk";
    for (const QString& path : {kept, closed, gone})
        ASSERT_TRUE(CreateFixtureLibrary(path));

    Start();
    ASSERT_TRUE(OpenLibrary(kept));
    ASSERT_TRUE(OpenLibrary(closed));
    ASSERT_TRUE(OpenLibrary(gone));
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 3);
    // Only Closed's window is closed through its own close, unlike the frame-wide close in
    // DropFrame.
    for (QMdiSubWindow* window : frame->mdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        if (qobject_cast<CLibraryDoc*>(child->document())->Path() == closed)
            child->close();
    }
    // Flushing deferred deletions removes the closed window before OpenPaths looks at the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenPaths(*frame), QStringList({gone, kept}));
    DropFrame(frame);
    // A library file that disappeared meanwhile is skipped, not created again.
    ASSERT_TRUE(QFile::remove(gone));

    Start();
    // Reopening happens after Start returns, so the test polls. Kept must come back, Closed must
    // stay closed, and Gone must be skipped because its file was removed.
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*frame) == QStringList({kept}); }))
        << OpenPaths(*frame).join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(gone));
    DropFrame(frame);

    // The missing one was reported closed and is not listed again.
    Start();
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*frame) == QStringList({kept}); }));
}

TEST_F(ReopenBusTest, AnAssistantThatStartsLaterIsGreetedAgain)
{
    // The assistant is stopped and its name must leave the bus before the frame is made, so the
    // frame starts with no assistant to greet.
    assistant.terminate();
    assistant.waitForFinished(5000);
    ASSERT_TRUE(
        WaitFor([&] { return !bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }));
    frame = std::make_unique<CMainFrame>();
    const QString path = dir.path() + "/Late.twk";
    ASSERT_TRUE(CreateFixtureLibrary(path));
    ASSERT_TRUE(OpenLibrary(path));

    // Restarted only after the library is open; the link must then gain an address without a new
    // frame.
    assistant.start();
    ASSERT_TRUE(WaitFor([] {
        AssistantLink* link = AssistantHandshake::instance()->link();
        return link && !link->assistantAddress().isEmpty();
    }));
    DropFrame(frame);
    Start();
    // The library opened while no assistant was running must reopen at the next start.
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*frame) == QStringList({path}); }));
}

} // namespace
