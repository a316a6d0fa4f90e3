// The built main program ended by SIGTERM under the session bus, with the real assistant: it
// exits normally and its open library stays recorded as open for the next start.

#include "AssistantDataFolder.h"
#include "BusNames.h"
#include "PrivateBus.h"
#include "WatchDatabase.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    return true;
}

// The libraries the watch list records as open, read on a connection of the test's own.
QStringList RecordedOpen()
{
    WatchDatabase watch;
    if (!watch.OpenWatchDatabase(AssistantWatchFolder() + QStringLiteral("watch.twk")))
        return {};
    QList<WatchedLibrary> libraries;
    QString error;
    QStringList open;
    if (watch.AllLibraries(libraries, error)) {
        for (const WatchedLibrary& library : libraries)
            if (library.state == 1)
                open << library.lib;
    }
    return open;
}

class MainProgramTerminationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.isConnected())
            GTEST_SKIP() << "no session bus";
        if (!QFileInfo::exists(program) ||
            !QFileInfo::exists(QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentAssistant")))
            GTEST_SKIP() << "the programs are not built";
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + QString::fromLatin1(name)));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override
    {
        // The assistant the program started.
        const uint pid = bus.interface()->servicePid(TarnwickBus::kAssistantService).value();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        waitUntil([&] { return !bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); },
                  10000);
    }

    // Starts the program and waits until it and its assistant are on the bus and a library is
    // recorded as open.
    void start(QProcess& process)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] {
            return bus.interface()->isServiceRegistered(TarnwickBus::kApplicationService) &&
                   bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService) &&
                   !RecordedOpen().isEmpty();
        })) << "the program did not start and open its library";
    }

    void terminate(QProcess& process)
    {
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString program = QStringLiteral(PELLAM_BIN_DIR "/PellamDocument");
    QTemporaryDir dir;
};

TEST_F(MainProgramTerminationTest, SigtermEndsNormallyAndKeepsTheOpenLibraryRecorded)
{
    QProcess first;
    start(first);
    const QStringList open = RecordedOpen();
    terminate(first);
    EXPECT_EQ(RecordedOpen(), open);
    EXPECT_FALSE(bus.interface()->isServiceRegistered(TarnwickBus::kApplicationService));

    // The next start gets the library back from the assistant and ends the same way.
    QProcess second;
    start(second);
    EXPECT_EQ(RecordedOpen(), open);
    terminate(second);
    EXPECT_EQ(RecordedOpen(), open);
}

// The session bus goes away under the program: it ends as on SIGTERM.
TEST_F(MainProgramTerminationTest, ALostSessionBusEndsTheProgramNormally)
{
    PrivateBus session;
    ASSERT_TRUE(session.isRunning());
    QDBusConnection watcher = session.connect(QStringLiteral("watcher"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] {
        return watcher.interface()->isServiceRegistered(TarnwickBus::kApplicationService) &&
               watcher.interface()->isServiceRegistered(TarnwickBus::kAssistantService);
    }));
    const uint assistant = watcher.interface()->servicePid(TarnwickBus::kAssistantService).value();
    session.stop();
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (assistant > 0)
        ::kill(pid_t(assistant), SIGTERM);
}

} // namespace
