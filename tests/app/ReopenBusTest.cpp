// Under the private session bus, with the real assistant program: libraries left open when the
// program ends reopen at its next start, those closed by their window do not.

#include "BrowserTestHost.h"
#include "LibraryFixture.h"

#include "LibraryProgram.h"
#include "Platform/bus/AssistantLink.h"
#include "Platform/bus/BusNames.h"
#include "frame/ChildFrame.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "browser/LibraryDoc.h"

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

void DropProgram(std::unique_ptr<LibraryProgram>& program)
{
    // Ending the program: its windows go without reporting their libraries closed.
    program->frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    program.reset();
}

class ReopenBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            GTEST_SKIP() << "no session bus";
        const QString program = QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentAssistant");
        if (!QFileInfo::exists(program))
            GTEST_SKIP() << "the assistant is not built";
        // The assistant keeps its list under the data folder: the test's own, not the user's.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + QString::fromLatin1(name)));
        ASSERT_TRUE(bus.registerService(TarnwickBus::kApplicationService));
        PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                       [] { return std::make_unique<QObject>(); });
        assistant.setProgram(program);
        assistant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        assistant.start();
        ASSERT_TRUE(
            WaitFor([&] { return bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }));
    }
    void TearDown() override
    {
        if (program)
            DropProgram(program);
        assistant.terminate();
        assistant.waitForFinished(5000);
        bus.unregisterService(TarnwickBus::kApplicationService);
    }

    // A new main frame, greeted back by the assistant.
    void Start()
    {
        program = std::make_unique<LibraryProgram>(host);
        ASSERT_TRUE(WaitFor([this] {
            AssistantLink* link = program->handshake->link();
            return link && !link->assistantAddress().isEmpty();
        }));
    }

    BrowserTestHost host;
    QTemporaryDir dir;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QProcess assistant;
    std::unique_ptr<LibraryProgram> program;
};

TEST_F(ReopenBusTest, LibrariesLeftOpenReopenAtTheNextStart)
{
    const QString kept = dir.path() + "/Kept.twk";
    const QString closed = dir.path() + "/Closed.twk";
    const QString gone = dir.path() + "/Gone.twk";
    for (const QString& path : {kept, closed, gone})
        ASSERT_TRUE(CreateFixtureLibrary(path));

    Start();
    ASSERT_TRUE(program->windows.openLibrary(kept));
    ASSERT_TRUE(program->windows.openLibrary(closed));
    ASSERT_TRUE(program->windows.openLibrary(gone));
    EXPECT_EQ(program->frame->mdiArea()->subWindowList().size(), 3);
    for (QMdiSubWindow* window : program->frame->mdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        if (qobject_cast<CLibraryDoc*>(child->document())->Path() == closed)
            child->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenPaths(*program->frame), QStringList({gone, kept}));
    DropProgram(program);
    // A library file that disappeared meanwhile is skipped, not created again.
    ASSERT_TRUE(QFile::remove(gone));

    Start();
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*program->frame) == QStringList({kept}); }))
        << OpenPaths(*program->frame).join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(gone));
    DropProgram(program);

    // The missing one was reported closed and is not listed again.
    Start();
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*program->frame) == QStringList({kept}); }));
}

TEST_F(ReopenBusTest, AnAssistantThatStartsLaterIsGreetedAgain)
{
    assistant.terminate();
    assistant.waitForFinished(5000);
    ASSERT_TRUE(
        WaitFor([&] { return !bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }));
    program = std::make_unique<LibraryProgram>(host);
    const QString path = dir.path() + "/Late.twk";
    ASSERT_TRUE(CreateFixtureLibrary(path));
    ASSERT_TRUE(program->windows.openLibrary(path));

    assistant.start();
    ASSERT_TRUE(WaitFor([this] {
        AssistantLink* link = program->handshake->link();
        return link && !link->assistantAddress().isEmpty();
    }));
    DropProgram(program);
    Start();
    ASSERT_TRUE(WaitFor([&] { return OpenPaths(*program->frame) == QStringList({path}); }));
}

} // namespace
