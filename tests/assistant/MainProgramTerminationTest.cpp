// The built main program ended by SIGTERM under the session bus, with the real assistant: it
// exits normally and its open library stays recorded as open for the next start.

#include "Assistant/AssistantDataFolder.h"
#include "Assistant/WatchDatabase.h"
#include "AssistantHarness.h"
#include "Platform/bus/BusNames.h"
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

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
        UseScratchFolders(dir.path());
    }
    void TearDown() override
    {
        // The assistant the program started.
        const uint pid = bus.interface()->servicePid(TarnwickBus::kAssistantService).value();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        WaitUntil([&] { return !bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); },
                  10000);
    }

    // Starts the program and waits until it and its assistant are on the bus and a library is
    // recorded as open.
    void start(QProcess& process)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(WaitUntil([&] {
            return bus.interface()->isServiceRegistered(TarnwickBus::kApplicationService) &&
                   bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService) &&
                   !RecordedOpenLibraries().isEmpty();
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
    const QStringList open = RecordedOpenLibraries();
    terminate(first);
    EXPECT_EQ(RecordedOpenLibraries(), open);
    EXPECT_FALSE(bus.interface()->isServiceRegistered(TarnwickBus::kApplicationService));

    // The next start gets the library back from the assistant and ends the same way.
    QProcess second;
    start(second);
    EXPECT_EQ(RecordedOpenLibraries(), open);
    terminate(second);
    EXPECT_EQ(RecordedOpenLibraries(), open);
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
    ASSERT_TRUE(WaitUntil([&] {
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
