#include "updatecheck/UpdateCheck.h"
#include "ScriptedUserInteraction.h"
#include "options/ServerAddress.h"
#include "updatecheck/UpdateTransport.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A web server on 127.0.0.1 that answers every request the same way.
class VersionServer : public QObject
{
public:
    enum Mode
    {
        Answer, // status and body
        Silent, // takes the request and never answers
        Hangup, // closes the connection without an answer
        Trickle // sends the head, then one byte of a long body now and then
    };
    VersionServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())); }

    Mode mode = Answer;
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray lastRequest;

private:
    void onRequest(QTcpSocket* socket)
    {
        QByteArray& pending = requests[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        lastRequest = pending;
        if (mode == Silent)
            return;
        if (mode == Hangup) {
            socket->abort();
            return;
        }
        if (mode == Trickle) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n");
            auto* drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [socket] { socket->write("5"); });
            drip->start(50);
            return;
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    std::map<QTcpSocket*, QByteArray> requests;
};

ModuleVersionNumbers version(int a, int b, int c, int d)
{
    return ModuleVersionNumbers{{a, b, c, d}};
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        user.onAsk = [this](const ScriptedUserInteraction::Box&) {
            return int(answerYes ? IUserInteraction::Yes : IUserInteraction::No);
        };
    }

    // Runs one check against the server and waits for its answer.
    UpdateCheck::Outcome run(bool interactive, const ModuleVersionNumbers& own, const QUrl& base)
    {
        UpdateService service(transport, base, user);
        service.setOwnVersion(own);
        service.setTimeout(500);
        service.setDeadline(deadline);
        service.setPageOpener([this](const QUrl& page) {
            opened.append(page);
            return true;
        });
        QSignalSpy answered(&service, &UpdateService::answered);
        service.check(interactive);
        EXPECT_TRUE(answered.count() == 1 || answered.wait(5000));
        if (answered.isEmpty())
            return UpdateCheck::ReadError;
        EXPECT_EQ(answered.at(0).at(1).toBool(), interactive);
        return answered.at(0).at(0).value<UpdateCheck::Outcome>();
    }

    QNetworkAccessManager network;
    VersionTransport transport = NetworkVersionTransport(&network);
    VersionServer server;
    ScriptedUserInteraction user;
    QList<QUrl> opened;
    bool answerYes = false;
    int deadline = 3000;
};

TEST(UpdateVersionText, ParsesFourDottedNumbersAtTheStart)
{
    const struct
    {
        QByteArray text;
        bool ok;
        ModuleVersionNumbers numbers;
    } cases[] = {
        {"5.0.1.0", true, version(5, 0, 1, 0)},
        {"5.0.1.0\r\n", true, version(5, 0, 1, 0)},
        {"  1.2.3.4 and more", true, version(1, 2, 3, 4)},
        {"10.20.30.40.50", true, version(10, 20, 30, 40)},
        {"5.0.1", false, {}},
        {"5.0..1", false, {}},
        {"v5.0.1.0", false, {}},
        {"", false, {}},
        {"<html>not found</html>", false, {}},
        {"99999999999.0.0.0", false, {}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseVersionNumbers(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text.constData();
        if (parsed && c.ok) {
            EXPECT_EQ(*parsed, c.numbers) << c.text.constData();
        }
    }
}

TEST(UpdateVersionText, ComparesNumberByNumber)
{
    const struct
    {
        QByteArray server;
        ModuleVersionNumbers own;
        UpdateCheck::Outcome outcome;
    } cases[] = {
        {"5.0.1.0", version(5, 0, 0, 9), UpdateCheck::Newer},
        // Joined digits would call "50100" newer than "5100".
        {"5.0.10.0", version(5, 1, 0, 0), UpdateCheck::UpToDate},
        {"5.1.0.0", version(5, 0, 10, 0), UpdateCheck::Newer},
        {"1.0.1817.57225", version(1, 0, 1817, 57225), UpdateCheck::UpToDate},
        {"1.0.1817.57226", version(1, 0, 1817, 57225), UpdateCheck::Newer},
        {"garbage", version(1, 0, 0, 0), UpdateCheck::ReadError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateCheck::Evaluate(c.server, c.own).outcome, c.outcome) << c.server.constData();
}

TEST_F(UpdateCheckTest, AnswersOfTheServerInBothModes)
{
    const ModuleVersionNumbers own = version(5, 0, 0, 9);
    const QString newer = "A new version of Tarnwick PDF, version 5.0.1.0, is available. Would you like to "
                          "upgrade now?";
    const QString upToDate =
        "No updates available. You already have the latest version of Tarnwick PDF installed.";
    const QString cannotRead = "Could not get the latest version information. Please try again later.";
    const QString cannotConnect = "Could not connect to the server to get the latest version information. "
                                  "Please check your Internet connection.";
    const struct
    {
        const char* name;
        VersionServer::Mode mode;
        QByteArray status;
        QByteArray body;
        UpdateCheck::Outcome outcome;
        QString interactiveText; // empty: no box
        bool silentBox;
    } cases[] = {
        {"newer", VersionServer::Answer, "200 OK", "5.0.1.0\r\n<script>x</script>", UpdateCheck::Newer, newer,
         true},
        {"same", VersionServer::Answer, "200 OK", "5.0.0.9", UpdateCheck::UpToDate, upToDate, false},
        {"older", VersionServer::Answer, "200 OK", "4.9.99.99", UpdateCheck::UpToDate, upToDate, false},
        {"malformed", VersionServer::Answer, "200 OK", "<html>maintenance</html>", UpdateCheck::ReadError,
         cannotRead, false},
        {"empty", VersionServer::Answer, "200 OK", "", UpdateCheck::ReadError, cannotRead, false},
        {"not found", VersionServer::Answer, "404 Not Found", "5.9.9.9", UpdateCheck::ReadError, cannotRead,
         false},
        {"no answer", VersionServer::Silent, "", "", UpdateCheck::ConnectError, cannotConnect, false},
        {"hung up", VersionServer::Hangup, "", "", UpdateCheck::ReadError, cannotRead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.mode = c.mode;
        server.status = c.status;
        server.body = c.body;
        for (const bool interactive : {true, false}) {
            user.boxes.clear();
            EXPECT_EQ(run(interactive, own, server.base()), c.outcome) << interactive;
            const bool box = interactive ? !c.interactiveText.isEmpty() : c.silentBox;
            ASSERT_EQ(user.boxes.size(), box ? 1 : 0) << interactive;
            if (box) {
                EXPECT_EQ(user.boxes.at(0).text, c.interactiveText);
                EXPECT_EQ(user.boxes.at(0).caption, "Check for updates");
            }
        }
    }
    EXPECT_TRUE(server.lastRequest.startsWith("GET /tarnwick/tarnwick_pro_version_status_check.txt HTTP/"))
        << server.lastRequest.constData();
    EXPECT_TRUE(server.lastRequest.contains("User-Agent: Mozilla/4.0 (compatible; )\r\n"));
    EXPECT_TRUE(opened.isEmpty()); // every "newer" was answered No
}

// The main program's checks go through Qt Network in a library that it loads on the first one.
TEST_F(UpdateCheckTest, TheProgramsLoadedTransportAnswersAsTheLinkedOne)
{
    transport = LoadedVersionTransport();
    const struct
    {
        const char* name;
        QByteArray status;
        QByteArray body;
        UpdateCheck::Outcome outcome;
    } cases[] = {
        {"newer", "200 OK", "5.0.1.0", UpdateCheck::Newer},
        {"long", "200 OK", "5.0.1.0\n" + QByteArray(3 * UpdateCheck::kBodyLimit, 'x'), UpdateCheck::Newer},
        {"same", "200 OK", "5.0.0.9", UpdateCheck::UpToDate},
        {"not found", "404 Not Found", "5.9.9.9", UpdateCheck::ReadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.status = c.status;
        server.body = c.body;
        EXPECT_EQ(run(true, version(5, 0, 0, 9), server.base()), c.outcome);
    }
    EXPECT_TRUE(server.lastRequest.contains("User-Agent: Mozilla/4.0 (compatible; )\r\n"));
}

TEST_F(UpdateCheckTest, YesOpensTheUpdatePageBelowTheBaseAddress)
{
    server.body = "9.0.0.0";
    answerYes = true;
    EXPECT_EQ(run(false, version(1, 0, 0, 0), server.base()), UpdateCheck::Newer);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), server.base().resolved(QUrl("tarnwick/updates.html")));
}

TEST_F(UpdateCheckTest, ALongAnswerIsReadUpToTheLimit)
{
    server.body = "5.0.1.0\n" + QByteArray(3 * UpdateCheck::kBodyLimit, 'x');
    EXPECT_EQ(run(true, version(5, 0, 0, 9), server.base()), UpdateCheck::Newer);
}

// Each byte is progress, so only the overall deadline ends the check.
TEST_F(UpdateCheckTest, ATricklingServerIsCutAtTheDeadline)
{
    server.mode = VersionServer::Trickle;
    deadline = 1500;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(true, version(1, 0, 0, 0), server.base()), UpdateCheck::ReadError);
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(user.boxes.size(), 1);
    EXPECT_EQ(user.boxes.at(0).text, "Could not get the latest version information. Please try again later.");
    EXPECT_EQ(user.boxes.at(0).icon, IUserInteraction::Error);
    user.boxes.clear();
    EXPECT_EQ(run(false, version(1, 0, 0, 0), server.base()), UpdateCheck::ReadError);
    EXPECT_TRUE(user.boxes.isEmpty());
}

TEST_F(UpdateCheckTest, ARefusedConnectionIsAConnectError)
{
    QUrl closed;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closed = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    }
    EXPECT_EQ(run(true, version(1, 0, 0, 0), closed), UpdateCheck::ConnectError);
    ASSERT_EQ(user.boxes.size(), 1);
    EXPECT_EQ(user.boxes.at(0).icon, IUserInteraction::Error);
    user.boxes.clear();
    EXPECT_EQ(run(false, version(1, 0, 0, 0), closed), UpdateCheck::ConnectError);
    EXPECT_TRUE(user.boxes.isEmpty());
}

TEST(UpdateServerAddress, OnlyHttpAddressesWithAHostAreTaken)
{
    const struct
    {
        QString text;
        QString base; // empty: refused
    } cases[] = {
        {"https://updates.pellam.test", "https://updates.pellam.test/"},
        {"http://127.0.0.1:8080/site", "http://127.0.0.1:8080/site/"},
        {"https://user:secret@host.test/", "https://host.test/"},
        {"ftp://host.test/", ""},
        {"file:///etc/", ""},
        {"not an address", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QUrl url = ParseServerBaseAddress(c.text);
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), c.base) << qPrintable(c.text);
    }
    EXPECT_EQ(
        ParseServerBaseAddress("https://h.test/a/").resolved(QUrl(UpdateCheck::kVersionFile)).toString(),
        "https://h.test/a/tarnwick/tarnwick_pro_version_status_check.txt");
}

} // namespace
