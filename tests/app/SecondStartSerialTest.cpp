// Starts the built program twice: the second start hands over and ends, one process stays.
#include "StubAssistant.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SecondStartSerialTest, SecondStartLeavesOneProcessAndTheAssistantStartsOncePerStart)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    const QString built = QStringLiteral(PELLAM_BIN_DIR "/PellamDocument");
    if (!QFile::exists(built))
        GTEST_SKIP() << "PellamDocument is not built";

    // The program beside a stub assistant: a copy in a folder of its own, its libraries found as
    // beside the build.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    StubAssistant stub(home.filePath("bin"));
    const QString program = stub.folder + QStringLiteral("/PellamDocument");
    ASSERT_TRUE(QFile::copy(built, program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(QStringLiteral(PELLAM_BIN_DIR "/../lib"), home.filePath("lib"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus.interface()->isServiceRegistered(QStringLiteral("Tarnwick.Application")); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.starts() == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(home.filePath("data/Pellam Software/Pellam Document/DefaultLibrary.twk"));
        },
        10000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second start started the assistant again (which gives way by itself).
    EXPECT_EQ(stub.starts(), 2);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    first.waitForFinished(5000);
}

} // namespace
