/*
 * Tests the protocol between the main program's AssistantLink and the assistant's AssistantService
 * over D-Bus, on a private bus. For each test, the fixture opens two connections, makes the main
 * one own the application name and starts the link, then has the service claim its own name and
 * start. Most tests greet first, then send records in one or both directions and use WaitFor until
 * the expected signals arrive. They check the handshake order, that paths survive the trip whole,
 * the cut at kMaxOpenLibraries, refusals of callers that are not the known peer, and error
 * replies.
 */
#include "Platform/bus/AssistantLink.h"
#include "Platform/bus/AssistantService.h"
#include "Platform/bus/BusNames.h"
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace TarnwickBus;

namespace {

// The endpoints live on this thread, so a call to them must not block it.
QDBusMessage CallAndWait(const QDBusConnection& connection, const QDBusMessage& call)
{
    // The call is asynchronous with a 5 s time-out. WaitFor allows 6 s, so the call's own time-out
    // can end it first and the reply is either an answer or the time-out error.
    QDBusPendingCall pending = connection.asyncCall(call, 5000);
    WaitFor([&] { return pending.isFinished(); }, 6000);
    return pending.reply();
}

// A fake main program (the link on a connection that owns "Tarnwick.Application") and an
// assistant end (the service on one that owns "Tarnwick.Assistant"), on a bus of their own.
class AssistantProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the private daemon every later step would fail, so the test stops here.
        ASSERT_TRUE(m_bus.isRunning()) << "dbus-daemon did not start";
        // A counter makes each connection name new for the whole run, so connections from earlier
        // tests never clash.
        m_mainConnection = m_bus.connect(connectionName("main"));
        m_assistantConnection = m_bus.connect(connectionName("assistant"));
        // The link starts only after its connection owns the application name. The tests below
        // expect calls from any other connection to be refused.
        ASSERT_TRUE(PrivateBus::own(m_mainConnection, kApplicationService));
        m_link = std::make_unique<AssistantLink>(m_mainConnection);
        ASSERT_TRUE(m_link->start());
        // The name is claimed before start. A second claim of the same name fails, as
        // SecondAssistantCannotClaimTheName shows.
        m_service = std::make_unique<AssistantService>(m_assistantConnection);
        ASSERT_TRUE(m_service->claimName());
        ASSERT_TRUE(m_service->start());
    }

    void TearDown() override
    {
        // The service goes first and the link second, the reverse of their creation.
        m_service.reset();
        m_link.reset();
    }

    static QString connectionName(const char* role)
    {
        // Static and atomic, so it is shared by every test in the process. For example, one test's
        // main-1 and assistant-2 are followed by main-3 and assistant-4 in the next test.
        static std::atomic<int> counter{0};
        return QStringLiteral("%1-%2").arg(QLatin1String(role)).arg(++counter);
    }

    // The greeting and the assistant's answer, without the open-library query mattering.
    void handOver()
    {
        // Records can only flow once each side knows the other's unique address, as
        // RecordsGoNowhereBeforeTheHandOver shows.
        m_link->greet();
        ASSERT_TRUE(WaitFor([&] { return !m_link->assistantAddress().isEmpty(); }));
        ASSERT_TRUE(WaitFor([&] { return !m_service->mainAddress().isEmpty(); }));
    }

    PrivateBus m_bus;
    QDBusConnection m_mainConnection{QString()};
    QDBusConnection m_assistantConnection{QString()};
    std::unique_ptr<AssistantLink> m_link;
    std::unique_ptr<AssistantService> m_service;
};

TEST_F(AssistantProtocolTest, HandOverKeepsItsOrder)
{
    // Each handler appends its event. The expected order is: the service gets init, the link finds
    // the assistant, the assistant asks for the open libraries, the link receives them, then one
    // state record arrives for each path in list order.
    QStringList events;
    const QStringList open{QStringLiteral("/libs/b.twk"), QStringLiteral("/libs/a.twk")};
    QObject::connect(m_service.get(), &AssistantService::initReceived, [&](const QString& address) {
        EXPECT_EQ(address, m_mainConnection.baseService());
        events << QStringLiteral("init");
    });
    QObject::connect(m_link.get(), &AssistantLink::assistantFound, [&](const QString& address) {
        EXPECT_EQ(address, m_assistantConnection.baseService());
        events << QStringLiteral("hwnd");
    });
    QObject::connect(m_service.get(), &AssistantService::copyDataReceived,
                     [&](quint32 code, const AssistantRecord& record) {
                         if (code == COPYDATA_QUERY_OPEN_LIBRARIES) {
                             events << QStringLiteral("query");
                             // The answer is sent from inside the handler of the query, in the
                             // middle of the handshake.
                             m_service->sendOpenLibraries(open);
                         } else if (code == COPYDATA_SET_LIBRARY_STATE) {
                             events << QStringLiteral("state %1").arg(record.path);
                         }
                     });
    QObject::connect(m_link.get(), &AssistantLink::openLibrariesReceived, [&](const QStringList& paths) {
        events << QStringLiteral("open %1").arg(paths.join(QLatin1Char(',')));
        // Mode 0 and state 1 for each path, so the state records must come in the list's order: b
        // before a.
        for (const QString& path : paths)
            EXPECT_TRUE(m_link->notifyLibraryState(path, 0, 1));
    });

    m_link->greet();
    // Six events are expected. On time-out, the message lists the events that did arrive.
    ASSERT_TRUE(WaitFor([&] { return events.size() >= 6; })) << events.join(QLatin1Char('|')).toStdString();
    const QStringList expected{QStringLiteral("init"),
                               QStringLiteral("hwnd"),
                               QStringLiteral("query"),
                               QStringLiteral("open /libs/b.twk,/libs/a.twk"),
                               QStringLiteral("state /libs/b.twk"),
                               QStringLiteral("state /libs/a.twk")};
    EXPECT_EQ(events, expected);
}

TEST_F(AssistantProtocolTest, NoOpenLibraryGivesAnEmptyList)
{
    QObject::connect(m_service.get(), &AssistantService::copyDataReceived,
                     [&](quint32 code, const AssistantRecord&) {
                         if (code == COPYDATA_QUERY_OPEN_LIBRARIES)
                             m_service->sendOpenLibraries({});
                     });
    bool received = false;
    // It starts non-empty, so an empty result proves the list was replaced. The received flag
    // tells an empty answer apart from no answer.
    QStringList got{QStringLiteral("sentinel")};
    QObject::connect(m_link.get(), &AssistantLink::openLibrariesReceived, [&](const QStringList& paths) {
        received = true;
        got = paths;
    });
    m_link->greet();
    ASSERT_TRUE(WaitFor([&] { return received; }));
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(AssistantProtocolTest, OpenLibrariesAreCutAtTheTableSize)
{
    QStringList many;
    // There are 300 paths, and the link must receive exactly the first kMaxOpenLibraries of them,
    // in order.
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("/libs/%1.twk").arg(i);
    QObject::connect(m_service.get(), &AssistantService::copyDataReceived,
                     [&](quint32 code, const AssistantRecord&) {
                         if (code == COPYDATA_QUERY_OPEN_LIBRARIES)
                             m_service->sendOpenLibraries(many);
                     });
    QStringList got;
    QObject::connect(m_link.get(), &AssistantLink::openLibrariesReceived,
                     [&](const QStringList& paths) { got = paths; });
    m_link->greet();
    ASSERT_TRUE(WaitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, many.mid(0, kMaxOpenLibraries));
}

struct PathCase
{
    const char* label;
    QString path;
};

// Test names and failure output show only the label, not the long path.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.label;
}

class PathRoundTripTest : public AssistantProtocolTest, public ::testing::WithParamInterface<PathCase>
{};

TEST_P(PathRoundTripTest, PathsTravelWhole)
{
    // Each path travels three ways: main to assistant as a state report, assistant to main as an
    // open-library list, and assistant to main from a worker thread as a change report.
    handOver();
    const QString path = GetParam().path;

    // main -> assistant: the state report, with both numbers.
    QList<AssistantRecord> states;
    QObject::connect(m_service.get(), &AssistantService::copyDataReceived,
                     [&](quint32 code, const AssistantRecord& record) {
                         if (code == COPYDATA_SET_LIBRARY_STATE)
                             states.append(record);
                     });
    // Mode 1 and state 0 differ, so swapped fields would show.
    ASSERT_TRUE(m_link->notifyLibraryState(path, 1, 0));
    ASSERT_TRUE(WaitFor([&] { return !states.isEmpty(); }));
    EXPECT_EQ(states.first().path, path);
    EXPECT_EQ(states.first().mode, 1);
    EXPECT_EQ(states.first().state, 0);

    // assistant -> main: the open-library answer and, from a worker thread, the change report.
    QStringList opened;
    QObject::connect(m_link.get(), &AssistantLink::openLibrariesReceived,
                     [&](const QStringList& paths) { opened = paths; });
    // A second path with the suffix "2" checks that the list keeps two entries in order.
    m_service->sendOpenLibraries({path, path + QStringLiteral("2")});
    ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, (QStringList{path, path + QStringLiteral("2")}));

    QString changed;
    // The handler must run on the link's thread even though the call starts on a worker. Its
    // result of 1 is what the worker gets back as true.
    m_link->setLibraryChangedHandler([&](const QString& p) {
        EXPECT_EQ(QThread::currentThread(), m_link->thread());
        changed = p;
        return 1;
    });
    std::atomic<int> answered{-1};
    // answered stays -1 until sendLibraryChanged returns, so WaitFor can tell a false answer from
    // no answer yet.
    std::thread worker([&] { answered = m_service->sendLibraryChanged(path) ? 1 : 0; });
    ASSERT_TRUE(WaitFor([&] { return answered >= 0; }));
    worker.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(changed, path);
}

QString longPath()
{
    // The loop appends "/folder-<n>" until the path has at least 590 characters. Adding
    // "/library.twk" then gives at least 602, so left(596) always cuts, and ".twk" brings the
    // total to exactly 600.
    QString path = QStringLiteral("/home/user");
    while (path.size() < 590)
        path += QStringLiteral("/folder-%1").arg(path.size());
    path += QStringLiteral("/library.twk");
    return path.left(600 - 4) + QStringLiteral(".twk");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathRoundTripTest,
    ::testing::Values(PathCase{"quotes",
                               QStringLiteral("/home/user/it's \"ours\"/lib'; drop table librarys;--.twk")},
                      PathCase{"nonAscii", QStringLiteral("/home/用户/文档库/Ünïcødé 📚.twk")},
                      PathCase{"long600", longPath()},
                      PathCase{"spacesAndHash", QStringLiteral("/a b/#1 ####.twk")}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

TEST_F(AssistantProtocolTest, LongPathHasSixHundredCharacters)
{
    EXPECT_EQ(longPath().size(), 600);
}

TEST_F(AssistantProtocolTest, AnotherPeerIsRefused)
{
    handOver();
    int records = 0;
    QObject::connect(
        m_service.get(), &AssistantService::copyDataReceived,
        [&](quint32 code, const AssistantRecord&) { records += code == COPYDATA_SET_LIBRARY_STATE; });
    int inits = 0;
    QObject::connect(m_service.get(), &AssistantService::initReceived, [&](const QString&) { ++inits; });
    int changes = 0;
    QObject::connect(m_link.get(), &AssistantLink::libraryChanged, [&](const QString&) { ++changes; });

    // A third connection that owns neither name.
    QDBusConnection stranger = m_bus.connect(connectionName("stranger"));
    // Sent to the assistant's well-known name, so it reaches the service, which must refuse a
    // caller that is not the main program.
    QDBusMessage state = QDBusMessage::createMethodCall(kAssistantService, kAssistantPath,
                                                        kAssistantInterface, kSetLibraryStateMember);
    state << qint32(0) << qint32(1) << QStringLiteral("/evil.twk");
    QDBusMessage reply = CallAndWait(stranger, state);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), kAccessDeniedError);

    // The link, too, must refuse a call that does not come from the assistant.
    QDBusMessage changed = QDBusMessage::createMethodCall(m_mainConnection.baseService(), kAssistantLinkPath,
                                                          kAssistantLinkInterface, kLibraryChangedMember);
    changed << QStringLiteral("/evil.twk");
    reply = CallAndWait(stranger, changed);
    EXPECT_EQ(reply.errorName(), kAccessDeniedError);

    // A stranger's greeting does not redirect the assistant's records.
    QDBusMessage init = QDBusMessage::createSignal(kBroadcastPath, kBroadcastInterface, kAssistantInitSignal);
    // The init names the stranger itself as the main program. A stop signal follows, and neither
    // may be counted.
    init << stranger.baseService();
    stranger.send(init);
    QDBusMessage stop = QDBusMessage::createSignal(kBroadcastPath, kBroadcastInterface, kAssistantStopSignal);
    stranger.send(stop);
    int stops = 0;
    QObject::connect(m_service.get(), &AssistantService::stopReceived, [&] { ++stops; });
    // A round trip through the assistant's own queue, so the stranger's signals were handled.
    m_link->broadcastStop();
    ASSERT_TRUE(WaitFor([&] { return stops == 1; }));
    // A further 100 ms lets any late handling of the stranger's signals show in the counts.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(changes, 0);
    // The service still names the real main connection as its peer.
    EXPECT_EQ(m_service->mainAddress(), m_mainConnection.baseService());
}

// A state the assistant could not record comes back as an error, never as a normal answer.
TEST_F(AssistantProtocolTest, AStateNotRecordedIsAnsweredWithAnError)
{
    handOver();
    // The handler fails only for held.twk. The error text it sets must reach the caller as the
    // D-Bus error message.
    m_service->setLibraryStateHandler([](const AssistantRecord& record, QString& error) {
        error = QStringLiteral("database is locked");
        return record.path != QStringLiteral("/libs/held.twk");
    });
    QStringList failures;
    QObject::connect(m_link.get(), &AssistantLink::libraryStateFailed,
                     [&](const QString& error) { failures << error; });

    // Called directly on the service's unique name from the main connection, so the raw reply can
    // be checked.
    QDBusMessage state = QDBusMessage::createMethodCall(m_assistantConnection.baseService(), kAssistantPath,
                                                        kAssistantInterface, kSetLibraryStateMember);
    state << qint32(0) << qint32(1) << QStringLiteral("/libs/held.twk");
    const QDBusMessage reply = CallAndWait(m_mainConnection, state);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("database is locked"));

    // Through the link, both calls return true. The refusal arrives later as a single
    // libraryStateFailed, and free.twk adds none.
    EXPECT_TRUE(m_link->notifyLibraryState(QStringLiteral("/libs/held.twk"), 0, 1));
    EXPECT_TRUE(m_link->notifyLibraryState(QStringLiteral("/libs/free.twk"), 0, 1));
    ASSERT_TRUE(WaitFor([&] { return !failures.isEmpty(); }));
    // A further 200 ms, so a second failure would have time to show.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(failures, QStringList{QStringLiteral("database is locked")});
}

TEST_F(AssistantProtocolTest, FormerOwnerIsRefusedAfterTheNameMoves)
{
    handOver();
    int records = 0;
    QObject::connect(
        m_service.get(), &AssistantService::copyDataReceived,
        [&](quint32 code, const AssistantRecord&) { records += code == COPYDATA_SET_LIBRARY_STATE; });
    // The main connection gives up the application name and a new connection takes it. The service
    // must then accept only the name's current owner.
    ASSERT_TRUE(m_mainConnection.interface()->unregisterService(kApplicationService).value());
    QDBusConnection successor = m_bus.connect(connectionName("successor"));
    ASSERT_TRUE(PrivateBus::own(successor, kApplicationService));

    QDBusMessage state = QDBusMessage::createMethodCall(kAssistantService, kAssistantPath,
                                                        kAssistantInterface, kSetLibraryStateMember);
    state << qint32(0) << qint32(1) << QStringLiteral("/old.twk");
    // The same message is refused from the former owner and answered normally from the successor.
    // Only the successor's record is counted.
    QDBusMessage reply = CallAndWait(m_mainConnection, state);
    EXPECT_EQ(reply.errorName(), kAccessDeniedError);
    reply = CallAndWait(successor, state);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(records, 1);
}

TEST_F(AssistantProtocolTest, WrongArgumentTypesAreRejected)
{
    int records = 0;
    QObject::connect(
        m_service.get(), &AssistantService::copyDataReceived,
        [&](quint32 code, const AssistantRecord&) { records += code == COPYDATA_SET_LIBRARY_STATE; });
    QDBusMessage state = QDBusMessage::createMethodCall(kAssistantService, kAssistantPath,
                                                        kAssistantInterface, kSetLibraryStateMember);
    // Only a string is sent where two integers and a string are expected. The standard InvalidArgs
    // error comes back and no record is made.
    state << QStringLiteral("/a.twk");
    const QDBusMessage reply = CallAndWait(m_mainConnection, state);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(records, 0);
}

TEST_F(AssistantProtocolTest, SecondAssistantCannotClaimTheName)
{
    QDBusConnection other = m_bus.connect(connectionName("second"));
    // A second service on another connection while the fixture's service holds the name.
    AssistantService second(other);
    EXPECT_FALSE(second.claimName());
}

TEST_F(AssistantProtocolTest, BroadcastsReachTheAssistant)
{
    handOver();
    QStringList got;
    QObject::connect(m_service.get(), &AssistantService::stopReceived,
                     [&] { got << QStringLiteral("stop"); });
    QObject::connect(m_service.get(), &AssistantService::startReceived,
                     [&] { got << QStringLiteral("start"); });
    QObject::connect(m_service.get(), &AssistantService::refreshFileReceived,
                     [&](int id) { got << QStringLiteral("refresh %1").arg(id); });
    // The three broadcasts must arrive in the order sent.
    m_link->broadcastStop();
    m_link->broadcastRefreshFile(42);
    m_link->broadcastStart();
    ASSERT_TRUE(WaitFor([&] { return got.size() == 3; }));
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("stop"), QStringLiteral("refresh 42"), QStringLiteral("start")}));
}

TEST_F(AssistantProtocolTest, RecordsGoNowhereBeforeTheHandOver)
{
    // Without a greeting neither side knows its peer, so both sends return false.
    EXPECT_FALSE(m_link->notifyLibraryState(QStringLiteral("/a.twk"), 0, 1));
    EXPECT_FALSE(m_service->sendLibraryChanged(QStringLiteral("/a.twk")));
}

} // namespace
