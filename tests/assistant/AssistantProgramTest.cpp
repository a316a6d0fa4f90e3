/*
 * Runs the assistant as its own process on a private bus with its own data folder, and checks its
 * answers over the bus and what it writes to its watch database. Each test starts an
 * AssistantProcess with the bus address and the home path and waits until the observer connection
 * sees it serving. Most tests then have the FakeMainProgram hand over, which fills openLibraries
 * with the assistant's answer. recordLibraries writes watch rows before the start, as a previous
 * run would have left them, and recordedLibraries reads them back. databaseState fingerprints the
 * database and its journal files so a test can show that a second assistant left them untouched.
 */
#include "Assistant/WatchDatabase.h"
#include "AssistantHarness.h"
#include "Platform/bus/BusNames.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace TarnwickBus;

namespace {

// The static atomic counter gives each connection name its own suffix within the process, for
// example "main-1" and then "observer-2".
QString uniqueName(const char* role)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2").arg(QLatin1String(role)).arg(++counter);
}

// The database file with its journal files, as they lie on disk.
QByteArray databaseState(const QString& path)
{
    QByteArray state;
    // For the database file and each of its -wal, -shm and -journal companions that can be opened,
    // it appends the suffix, a SHA-256 of the contents and the modification time to the
    // millisecond; a file that is missing adds nothing, so a journal that appears later changes
    // the state.
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile file(path + suffix);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        state += suffix.toUtf8() + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) +
                 QFileInfo(file).lastModified().toString(Qt::ISODateWithMs).toUtf8();
    }
    return state;
}

// The program with a fake main program, each test on its own bus and data folder.
class AssistantProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isRunning());
        ASSERT_TRUE(m_home.isValid());
        m_observer = m_bus.connect(uniqueName("observer"));
    }

    // Makes the parent folders and an empty file under the home folder; the path is returned even
    // when the open fails, and the EXPECT reports that failure.
    QString touch(const QString& relative)
    {
        const QString path = m_home.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }

    // Libraries recorded before the program starts, as a previous run left them.
    void recordLibraries(const QList<WatchedLibrary>& libraries)
    {
        const QString path = WatchDatabasePath(m_home.path());
        QDir().mkpath(QFileInfo(path).path());
        WatchDatabase watch;
        ASSERT_TRUE(watch.OpenWatchDatabase(path));
        for (const WatchedLibrary& library : libraries)
            ASSERT_TRUE(watch.SetLibraryState(library.lib, library.mode, library.state));
    }

    QList<WatchedLibrary> recordedLibraries()
    {
        WatchDatabase watch;
        EXPECT_TRUE(watch.OpenWatchDatabase(WatchDatabasePath(m_home.path())));
        return watch.AllLibraries();
    }

    PrivateBus m_bus;
    QTemporaryDir m_home;
    // Starts as a connection with an empty name; SetUp replaces it with a real connection to the
    // private bus.
    QDBusConnection m_observer{QString()};
};

TEST_F(AssistantProgramTest, HandOverReturnsTheOpenLibrariesInTheWatchListOrder)
{
    const QString b = touch(QStringLiteral("libs/b.twk"));
    const QString a = touch(QStringLiteral("libs/a.twk"));
    const QString closed = touch(QStringLiteral("libs/closed.twk"));
    // On a disk that is not mounted: its row stays, and the answer names it.
    const QString gone = m_home.filePath(QStringLiteral("unmounted/gone.twk"));
    // The rows are recorded as b, closed, gone, a, and the expected answer is b, gone, a: the row
    // in state 0 is left out, the recorded order is kept, a library whose file is missing is still
    // named, and a's mode 1 does not exclude it.
    recordLibraries({{b, 0, 1}, {closed, 0, 0}, {gone, 0, 1}, {a, 1, 1}});

    FakeMainProgram main(m_bus, uniqueName("main"));
    ASSERT_TRUE(main.isReady());
    AssistantProcess assistant(m_bus.address(), m_home.path());
    ASSERT_TRUE(assistant.start());
    ASSERT_TRUE(assistant.waitUntilServing(m_observer));
    ASSERT_TRUE(main.handOver());
    EXPECT_EQ(main.openLibraries, (QStringList{b, gone, a}));
    EXPECT_FALSE(main.link().assistantAddress().isEmpty());
}

TEST_F(AssistantProgramTest, StateReportsRoundTripExactly)
{
    FakeMainProgram main(m_bus, uniqueName("main"));
    ASSERT_TRUE(main.isReady());
    AssistantProcess assistant(m_bus.address(), m_home.path());
    ASSERT_TRUE(assistant.start());
    ASSERT_TRUE(assistant.waitUntilServing(m_observer));
    ASSERT_TRUE(main.handOver());
    EXPECT_TRUE(main.openLibraries.isEmpty());

    QString deep = QStringLiteral("deep");
    // Folder segments are added until the home path plus deep is at least 580 characters long; the
    // next loop then grows the last segment one 'x' at a time until the library path reaches 600.
    while (m_home.filePath(deep).size() < 580)
        deep += QStringLiteral("/folder-%1").arg(deep.size());
    QString longLib = touch(deep + QStringLiteral("/lib.twk"));
    while (longLib.size() < 600) {
        deep += QLatin1Char('x');
        longLib = m_home.filePath(deep + QStringLiteral("/lib.twk"));
    }
    // Any excess over 600 characters is cut from the end of deep; for example, a path of 603
    // characters loses three characters, and touch makes the shortened folders.
    longLib = touch(deep.left(deep.size() - (longLib.size() - 600)) + QStringLiteral("/lib.twk"));
    ASSERT_EQ(longLib.size(), 600);
    // Quote marks, "%1 %2", CJK, accented letters, an emoji and the 600-character path must all
    // come back unchanged from the handover in the order they were notified.
    const QStringList libs{touch(QStringLiteral("it's \"quoted\" %1 %2.twk")),
                           touch(QStringLiteral("文档库/Ünï 📚.twk")), longLib};
    for (const QString& lib : libs)
        ASSERT_TRUE(main.link().notifyLibraryState(lib, 1, 1));
    ASSERT_TRUE(main.handOver());
    EXPECT_EQ(main.openLibraries, libs);

    // Closing one keeps its row and leaves it out of the answer.
    ASSERT_TRUE(main.link().notifyLibraryState(libs.at(1), 0, 0));
    ASSERT_TRUE(main.handOver());
    EXPECT_EQ(main.openLibraries, (QStringList{libs.at(0), libs.at(2)}));
    const QList<WatchedLibrary> rows = recordedLibraries();
    // Closing keeps all three rows, and the closed library keeps its place at index 1 with mode 0
    // and state 0.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1).lib, libs.at(1));
    EXPECT_EQ(rows.at(1).mode, 0);
    EXPECT_EQ(rows.at(1).state, 0);
}

TEST_F(AssistantProgramTest, CallFromAnotherPeerIsRefused)
{
    FakeMainProgram main(m_bus, uniqueName("main"));
    ASSERT_TRUE(main.isReady());
    AssistantProcess assistant(m_bus.address(), m_home.path());
    ASSERT_TRUE(assistant.start());
    ASSERT_TRUE(assistant.waitUntilServing(m_observer));

    const QString lib = touch(QStringLiteral("evil.twk"));
    QDBusMessage call = QDBusMessage::createMethodCall(kAssistantService, kAssistantPath, kAssistantInterface,
                                                       kSetLibraryStateMember);
    // This raw call comes from a connection other than the main program that handed over, so it
    // must be refused, and nothing may be recorded: both the answer and the watch database stay
    // empty.
    call << qint32(0) << qint32(1) << lib;
    QDBusConnection stranger = m_bus.connect(uniqueName("stranger"));
    const QDBusMessage reply = stranger.call(call, QDBus::Block, 10000);
    EXPECT_EQ(reply.errorName(), kAccessDeniedError);
    ASSERT_TRUE(main.handOver());
    EXPECT_TRUE(main.openLibraries.isEmpty());
    EXPECT_TRUE(recordedLibraries().isEmpty());
}

TEST_F(AssistantProgramTest, SecondAssistantExitsWithoutTouchingTheWatchDatabase)
{
    AssistantProcess first(m_bus.address(), m_home.path());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitUntilServing(m_observer));
    const QString watch = WatchDatabasePath(m_home.path());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(watch); }));
    // The predicate never holds, so this only waits its full 500 ms after the database appears,
    // letting the first assistant's writes finish before the fingerprint is taken.
    WaitFor([] { return false; }, 500);
    const QByteArray state = databaseState(watch);

    // On the same bus, and on another bus with the same data folder (the lock file decides).
    PrivateBus otherBus;
    ASSERT_TRUE(otherBus.isRunning());
    for (const QString& address : {m_bus.address(), otherBus.address()}) {
        AssistantProcess second(address, m_home.path());
        ASSERT_TRUE(second.start());
        // Each second process must end by itself with exit code 0, while the first keeps running
        // and the database fingerprint stays the same.
        ASSERT_TRUE(second.waitForExit());
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process().exitCode(), 0);
    }
    EXPECT_EQ(databaseState(watch), state);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(AssistantProgramTest, EndsWhenTheSessionBusGoesAway)
{
    AssistantProcess assistant(m_bus.address(), m_home.path());
    ASSERT_TRUE(assistant.start());
    ASSERT_TRUE(assistant.waitUntilServing(m_observer));
    // Stopping the private bus must make the assistant exit normally within 10 seconds.
    m_bus.stop();
    ASSERT_TRUE(assistant.waitForExit(10000));
    EXPECT_EQ(assistant.process().exitStatus(), QProcess::NormalExit);
}

} // namespace
