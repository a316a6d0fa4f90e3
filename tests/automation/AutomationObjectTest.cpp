/*
 * Drives the automation object over a private bus, with dbus-send child processes as outside
 * clients and a fake handler that records each call in place of the application. The fixture owns
 * the service name on its own connection and registers the object there, so replies only go out
 * while this process runs its event loop; spinUntil does that for every wait. A conversion is held
 * open by keeping the handler's Done callback, so a test can check how other calls behave until it
 * calls that callback itself.
 */
#include "automation/TarnwickAutomation.h"

#include "Platform/bus/BusNames.h"
#include "PrivateBus.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Records the calls; a conversion stays open until the test finishes it.
class FakeHandler : public IAutomationHandler
{
public:
    void show(Done done) override
    {
        calls << QStringLiteral("Show");
        done(0);
    }
    void addFile(const QString& path, Done done) override
    {
        calls << QStringLiteral("AddFile ") + path;
        // Replies with the path's length in UTF-16 units: "/tmp/报告.doc" gives 5 + 2 + 4 = 11,
        // which the test looks for as "int32 11".
        done(path.size());
    }
    void convertToPdf(const QStringList& paths, Done done) override
    {
        calls << QStringLiteral("ConvertToPDF ") + paths.join(QLatin1Char('|'));
        // Keeps the callback instead of calling it, so the caller's reply stays pending until the
        // test invokes openConversion.
        openConversion = std::move(done);
    }
    QStringList calls;
    Done openConversion;
};

// dbus-send as an outside client; its output once it ended.
class Client
{
public:
    Client(const QString& address, const QString& member, const QString& argument = QString())
    {
        // The reply timeout equals spinUntil's default limit, so dbus-send does not give up before
        // the test's own wait does.
        QStringList arguments = {QStringLiteral("--bus=") + address,
                                 QStringLiteral("--print-reply"),
                                 QStringLiteral("--reply-timeout=20000"),
                                 QStringLiteral("--dest=") + TarnwickBus::kApplicationService,
                                 TarnwickBus::kApplicationPath,
                                 TarnwickBus::kApplicationInterface + QLatin1Char('.') + member};
        // Only a null argument is left off; an empty but non-null string is still sent as an empty
        // string argument.
        if (!argument.isNull())
            arguments << QStringLiteral("string:") + argument;
        process.start(QStringLiteral("dbus-send"), arguments);
    }
    bool finished() const { return process.state() == QProcess::NotRunning; }
    QString output()
    {
        // Reads both streams because dbus-send prints error replies on stderr, and the refusal
        // checks need the error name and message. Reading drains the buffers, so a later call
        // returns only newer output; callers that check several things keep the first result.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
    QProcess process;
};

// Runs short nested event loops rather than blocking, because the object under test answers on
// this process's own connection, and a blocking wait would leave every call unanswered. The final
// done() lets a condition met right at the deadline still count.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class AutomationObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here stops the test before any client starts, when the bus did not come
        // up or the name or object could not be taken.
        ASSERT_FALSE(bus.address().isEmpty());
        server = bus.connect(QStringLiteral("automation-server"));
        ASSERT_TRUE(bus.own(server, TarnwickBus::kApplicationService));
        ASSERT_TRUE(object.registerOn(server));
    }

    PrivateBus bus;
    QDBusConnection server{QStringLiteral("none")};
    FakeHandler handler;
    // Declared after handler, so it is built with a live handler and destroyed before it.
    TarnwickAutomation object{handler};
};

TEST_F(AutomationObjectTest, OutsideClientsCallShowAddFileAndConvertToPdf)
{
    Client show(bus.address(), TarnwickBus::kShowMember);
    ASSERT_TRUE(spinUntil([&] { return show.finished(); }));
    EXPECT_EQ(show.process.exitCode(), 0) << show.output().toStdString();

    Client add(bus.address(), TarnwickBus::kAddFileMember, QStringLiteral("/tmp/报告.doc"));
    ASSERT_TRUE(spinUntil([&] { return add.finished(); }));
    EXPECT_TRUE(add.output().contains(QStringLiteral("int32 11"))) << add.output().toStdString();

    // The test expects the object to split this text on "####" and drop the empty pieces, so the
    // handler gets exactly "/a.doc" and "/b.xls".
    Client convert(bus.address(), TarnwickBus::kConvertToPdfMember,
                   QStringLiteral("/a.doc########/b.xls####"));
    // The handler holds this conversion's reply, so the wait is for its Done to arrive, not for
    // the process to end.
    ASSERT_TRUE(spinUntil([&] { return bool(handler.openConversion); }));
    // While its dialog is open the other calls are answered at once; a second conversion is
    // refused with the reason.
    Client second(bus.address(), TarnwickBus::kAddFileMember, QStringLiteral("/c.txt"));
    ASSERT_TRUE(spinUntil([&] { return second.finished(); }, 5000));
    // "/c.txt" is 6 units long, hence "int32 6"; the shorter limit shows the answer came without
    // the conversion being finished.
    EXPECT_TRUE(second.output().contains(QStringLiteral("int32 6"))) << second.output().toStdString();
    Client shown(bus.address(), TarnwickBus::kShowMember);
    ASSERT_TRUE(spinUntil([&] { return shown.finished(); }, 5000));
    EXPECT_EQ(shown.process.exitCode(), 0) << shown.output().toStdString();
    Client again(bus.address(), TarnwickBus::kConvertToPdfMember, QStringLiteral("/d.doc"));
    ASSERT_TRUE(spinUntil([&] { return again.finished(); }, 5000));
    const QString refusal = again.output();
    EXPECT_TRUE(refusal.contains(TarnwickBus::kRefusedError)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("已经打开"))) << refusal.toStdString();
    // The first conversion's dbus-send is still waiting for its held reply here.
    EXPECT_FALSE(convert.finished());
    EXPECT_EQ(object.pendingCount(), 0);

    // Calling the kept callback sends the held reply with 0, which lets the first dbus-send exit;
    // the refused "/d.doc" never reached the handler, as the recorded calls show.
    handler.openConversion(0);
    ASSERT_TRUE(spinUntil([&] { return convert.finished(); }));
    EXPECT_TRUE(convert.output().contains(QStringLiteral("int32 0"))) << convert.output().toStdString();
    EXPECT_EQ(handler.calls, (QStringList{QStringLiteral("Show"), QStringLiteral("AddFile /tmp/报告.doc"),
                                          QStringLiteral("ConvertToPDF /a.doc|/b.xls"),
                                          QStringLiteral("AddFile /c.txt"), QStringLiteral("Show")}));

    // Once it has closed, the next conversion opens.
    Client third(bus.address(), TarnwickBus::kConvertToPdfMember, QStringLiteral("/e.doc"));
    // Cleared so the wait below sees the callback of this new conversion and not the one already
    // used.
    handler.openConversion = {};
    ASSERT_TRUE(spinUntil([&] { return bool(handler.openConversion); }));
    handler.openConversion(0);
    ASSERT_TRUE(spinUntil([&] { return third.finished(); }));
    EXPECT_TRUE(third.output().contains(QStringLiteral("int32 0"))) << third.output().toStdString();
}

TEST_F(AutomationObjectTest, ConvertToPdfWithAPathThatIsNotAbsoluteIsRefusedWithTheReason)
{
    // Each text holds one path that is not absolute ("b.doc" alone, "./b.doc" after an absolute
    // path, "~/b.doc" between two), and the refusal must name it without naming "/a.doc".
    for (const char* text : {"b.doc", "/a.doc####./b.doc", "/a.doc####~/b.doc####/c.doc"}) {
        Client convert(bus.address(), TarnwickBus::kConvertToPdfMember, QString::fromUtf8(text));
        ASSERT_TRUE(spinUntil([&] { return convert.finished(); }, 5000)) << text;
        const QString output = convert.output();
        EXPECT_NE(convert.process.exitCode(), 0) << text;
        EXPECT_TRUE(output.contains(TarnwickBus::kRefusedError)) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("不是绝对路径"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("b.doc"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("/a.doc"))) << output.toStdString();
    }
    // No refused call reaches the handler, even when other paths in the same text are absolute.
    EXPECT_TRUE(handler.calls.isEmpty()) << handler.calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(AutomationObjectTest, TellsWhenTheLastClientHasLeft)
{
    int gone = 0;
    QObject::connect(&object, &TarnwickAutomation::lastClientGone, [&] { ++gone; });
    Client show(bus.address(), TarnwickBus::kShowMember);
    ASSERT_TRUE(spinUntil([&] { return show.finished(); }));
    // The signal follows the dbus-send client leaving the bus after its call; one client gives
    // exactly one emission.
    EXPECT_TRUE(spinUntil([&] { return gone == 1; }));
    EXPECT_EQ(object.clientCount(), 0);
}

} // namespace
