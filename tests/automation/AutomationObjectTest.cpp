#include "TarnwickAutomation.h"

#include "BusNames.h"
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
        done(path.size());
    }
    void convertToPdf(const QStringList& paths, Done done) override
    {
        calls << QStringLiteral("ConvertToPDF ") + paths.join(QLatin1Char('|'));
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
        QStringList arguments = {QStringLiteral("--bus=") + address,
                                 QStringLiteral("--print-reply"),
                                 QStringLiteral("--reply-timeout=20000"),
                                 QStringLiteral("--dest=") + TarnwickBus::kApplicationService,
                                 TarnwickBus::kApplicationPath,
                                 TarnwickBus::kApplicationInterface + QLatin1Char('.') + member};
        if (!argument.isNull())
            arguments << QStringLiteral("string:") + argument;
        process.start(QStringLiteral("dbus-send"), arguments);
    }
    bool finished() const { return process.state() == QProcess::NotRunning; }
    QString output()
    {
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
    QProcess process;
};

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
        ASSERT_FALSE(bus.address().isEmpty());
        server = bus.connect(QStringLiteral("automation-server"));
        ASSERT_TRUE(bus.own(server, TarnwickBus::kApplicationService));
        ASSERT_TRUE(object.registerOn(server));
    }

    PrivateBus bus;
    QDBusConnection server{QStringLiteral("none")};
    FakeHandler handler;
    CTarnwickAutomation object{handler};
};

TEST_F(AutomationObjectTest, OutsideClientsCallShowAddFileAndConvertToPdf)
{
    Client show(bus.address(), TarnwickBus::kShowMember);
    ASSERT_TRUE(spinUntil([&] { return show.finished(); }));
    EXPECT_EQ(show.process.exitCode(), 0) << show.output().toStdString();

    Client add(bus.address(), TarnwickBus::kAddFileMember, QStringLiteral("/tmp/报告.doc"));
    ASSERT_TRUE(spinUntil([&] { return add.finished(); }));
    EXPECT_TRUE(add.output().contains(QStringLiteral("int32 11"))) << add.output().toStdString();

    Client convert(bus.address(), TarnwickBus::kConvertToPdfMember,
                   QStringLiteral("/a.doc########/b.xls####"));
    ASSERT_TRUE(spinUntil([&] { return bool(handler.openConversion); }));
    // The reply waits for the dialog; a second call waits for the first.
    Client second(bus.address(), TarnwickBus::kAddFileMember, QStringLiteral("/c.txt"));
    spinUntil([] { return false; }, 300);
    EXPECT_FALSE(convert.finished());
    EXPECT_FALSE(second.finished());
    EXPECT_EQ(object.pendingCount(), 2);
    handler.openConversion(0);
    ASSERT_TRUE(spinUntil([&] { return convert.finished() && second.finished(); }));
    EXPECT_TRUE(convert.output().contains(QStringLiteral("int32 0"))) << convert.output().toStdString();
    EXPECT_EQ(handler.calls,
              (QStringList{QStringLiteral("Show"), QStringLiteral("AddFile /tmp/报告.doc"),
                           QStringLiteral("ConvertToPDF /a.doc|/b.xls"), QStringLiteral("AddFile /c.txt")}));
}

TEST_F(AutomationObjectTest, TellsWhenTheLastClientHasLeft)
{
    int gone = 0;
    QObject::connect(&object, &CTarnwickAutomation::lastClientGone, [&] { ++gone; });
    Client show(bus.address(), TarnwickBus::kShowMember);
    ASSERT_TRUE(spinUntil([&] { return show.finished(); }));
    EXPECT_TRUE(spinUntil([&] { return gone == 1; }));
    EXPECT_EQ(object.clientCount(), 0);
}

} // namespace
