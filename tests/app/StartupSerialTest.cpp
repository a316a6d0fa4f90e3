// Start-ups of the application object in this process; they own the program's bus name.
#include "Platform/bus/AssistantLink.h"
#include "Platform/bus/BusNames.h"
#include "QtPrinters.h"
#include "StubAssistant.h"
#include "app/ActivationFile.h"
#include "app/AppBus.h"
#include "app/AssistantHandshake.h"
#include "app/SingleInstance.h"
#include "app/TarnwickApp.h"
#include "frame/MainFrame.h"
#include "options/Registry.h"
#include "propertyreaders/DocumentPropertyAccess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

class StartupSerialTest : public ::testing::Test
{
protected:
    // The profile and data folders are pointed at the temporary folder before any application
    // object is made.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
    }

    // Builds and initialises an application whose program folder is the stub's, so each assistant
    // launch it makes is counted by stub.starts(); the result of InitInstance goes to started when
    // given, and the app is returned either way so tests can inspect one that refused to start.
    std::unique_ptr<CTarnwickApp> start(const QStringList& arguments, bool* started = nullptr)
    {
        auto app = std::make_unique<CTarnwickApp>(properties);
        app->setProgramFolder(stub.folder);
        const bool ok = app->InitInstance(arguments);
        if (started)
            *started = ok;
        return app;
    }

    QTemporaryDir home;
    // Declared after home on purpose: members are built in declaration order, and the stub's
    // folder comes from home.
    StubAssistant stub{home.filePath("bin")};
    DocumentPropertyAccess properties;
};

TEST_F(StartupSerialTest, NormalStartShowsTheFrameStartsTheAssistantOnceAndOpensTheGlobalSettings)
{
    bool started = false;
    auto app = start({"PellamDocument"}, &started);
    ASSERT_TRUE(started);
    ASSERT_NE(app->mainFrame(), nullptr);
    EXPECT_TRUE(app->mainFrame()->isVisible());
    EXPECT_EQ(app->mainFrame()->windowTitle(), QStringLiteral("沛澜智慧文档管理"));
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(AppBus::kApplicationService));
    // The assistant waits for the window's first painting, which waits for the event loop.
    EXPECT_FALSE(app->assistantStartAsked());
    EXPECT_EQ(stub.starts(), 0);
    // The assistant is asked to start only once the event loop runs, which qWaitFor provides.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.starts() >= 1; }, 5000));
    // A second start would be one more detached process writing its line, and nothing here tells
    // that one never asked for has not come: this wait stays.
    QTest::qWait(300);
    EXPECT_EQ(stub.starts(), 1);
    EXPECT_TRUE(QFile::exists(home.filePath("data/Pellam Software/Pellam Document/DefaultLibrary.twk")));
    // A normal start refreshes the automation registration.
    EXPECT_TRUE(QFile::exists(ActivationFile::path()));

    // The options a normal start must leave in the global profile, each with its expected default
    // value.
    const struct
    {
        const char* key;
        int value;
    } defaults[] = {{"UFTitle", 1}, {"UFAuthor", 1},     {"UFSubject", 0},
                    {"UFTags", 1},  {"UFCategories", 0}, {"UFCollections", 0}};
    auto profile = CRegistry::profile();
    for (const auto& d : defaults) {
        const QString key = QStringLiteral("Options/") + QLatin1String(d.key);
        EXPECT_TRUE(profile->contains(key)) << d.key;
        EXPECT_EQ(profile->value(key).toInt(), d.value) << d.key;
    }
    EXPECT_EQ(app->ExitInstance(), 0);
}

TEST_F(StartupSerialTest, TheWindowIsUpBeforeTheAssistantAnswersAndTheHandshakeFollows)
{
    const QString assistant = QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentAssistant");
    if (!QFileInfo::exists(assistant))
        GTEST_SKIP() << "the assistant is not built";
    // An assistant already running would answer at once, and the test could not see the window
    // come up before the answer.
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(TarnwickBus::kAssistantService))
        GTEST_SKIP() << "an assistant is already running";
    // An assistant slow to come up: it reaches the bus a second after it was started.
    const QString pidFile = home.filePath("assistant.pid");
    QFile script(stub.folder + QStringLiteral("/PellamDocumentAssistant"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script takes the stub's place; exec keeps its process id, so the id it wrote is that of
    // the real assistant it turns into.
    script.write(
        QStringLiteral("#!/bin/sh\necho $$ > '%1'\nsleep 1\nexec '%2'\n").arg(pidFile, assistant).toUtf8());
    script.close();

    bool started = false;
    auto app = start({"PellamDocument"}, &started);
    ASSERT_TRUE(started);
    ASSERT_TRUE(app->mainFrame()->isVisible());
    AssistantLink* link = app->handshake()->link();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->assistantAddress().isEmpty()); // nobody answered yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->assistantAddress().isEmpty(); }, 15000));

    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const int assistantPid = pid.readAll().trimmed().toInt();
    ASSERT_GT(assistantPid, 0);
    ::kill(assistantPid, SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                TarnwickBus::kAssistantService);
        },
        10000));
}

TEST_F(StartupSerialTest, RegisterWritesTheActivationFileAndUnregisterRemovesItWithoutAMainWindow)
{
    // Both spellings of the register switch are tried; each pass ends with the file removed, so
    // the next pass starts without one.
    for (const QString& registerSwitch : {QStringLiteral("/Register"), QStringLiteral("-regserver")}) {
        bool started = true;
        auto app = start({"PellamDocument", registerSwitch}, &started);
        // InitInstance reports false for a register run, yet the activation file is still written.
        EXPECT_FALSE(started);
        // No main window, so nothing greets the assistant.
        EXPECT_EQ(app->mainFrame(), nullptr);
        QFile file(ActivationFile::path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << registerSwitch.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Name=Tarnwick.Application\n")));
        // The Exec line quotes the program path and starts the program with -Embedding.
        EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"")));
        EXPECT_TRUE(text.contains(QStringLiteral("\" -Embedding\n")));
        app.reset();

        // started is reused here: it is already false and must stay false.
        auto removal = start({"PellamDocument", "-Unregister"}, &started);
        EXPECT_FALSE(started);
        EXPECT_EQ(removal->mainFrame(), nullptr);
        EXPECT_FALSE(QFile::exists(ActivationFile::path()));
    }
}

TEST_F(StartupSerialTest, AutomationStartKeepsTheFrameHidden)
{
    bool started = false;
    auto app = start({"PellamDocument", "-Embedding"}, &started);
    ASSERT_TRUE(started);
    ASSERT_NE(app->mainFrame(), nullptr);
    EXPECT_FALSE(app->mainFrame()->isVisible());
    EXPECT_TRUE(app->isAutomationStart());
    // Without a window to paint, the assistant starts all the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.starts() == 1; }, 5000));
}

// The update check loads the network libraries: a start that shows the window checks once the
// window is painted, one without a window at once.
TEST_F(StartupSerialTest, TheUpdateCheckOfAStartWaitsForTheFirstPainting)
{
    const struct
    {
        const char* option;
        bool checkedAtOnce;
    } cases[] = {{nullptr, false}, {"-Embedding", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "normal start");
        // Reset to 0 so that any value above 0 afterwards shows a check ran during this start.
        CRegistry::WriteProfileValue(QStringLiteral("Options"), QStringLiteral("NextCheckForUpdates"), 0);
        auto checked = [] {
            return CRegistry::GetProfileValue(QStringLiteral("Options"),
                                              QStringLiteral("NextCheckForUpdates"), 0)
                       .toLongLong() > 0;
        };
        QStringList arguments{QStringLiteral("PellamDocument")};
        if (c.option)
            arguments << QLatin1String(c.option);
        bool started = false;
        auto app = start(arguments, &started);
        ASSERT_TRUE(started);
        // Checked right after InitInstance: the normal start has not painted yet, while the
        // -Embedding start has already checked.
        EXPECT_EQ(checked(), c.checkedAtOnce);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked(); }, 5000));
        app.reset();
    }
}

TEST_F(StartupSerialTest, HandOverShowsRestoresAndRaisesTheFirstWindow)
{
    bool started = false;
    auto app = start({"PellamDocument"}, &started);
    ASSERT_TRUE(started);
    CMainFrame* frame = app->mainFrame();

    // One pass starts from minimised and one from hidden; the hand-over must bring both back shown
    // and not minimised.
    for (const bool minimise : {true, false}) {
        if (minimise)
            frame->showMinimized();
        else
            frame->hide();
        // The platform's answer to the change is queued: deliver it before the hand-over.
        QCoreApplication::processEvents();
        ASSERT_TRUE(minimise ? frame->isMinimized() : !frame->isVisible());
        // The later start runs on its own connection and thread while this one serves it.
        QFuture<bool> handedOver = QtConcurrent::run([] {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "laterStart");
            bool answered = false;
            {
                SingleInstance later(bus);
                // claim fails because this test's application holds the name, so the later start
                // hands its command line over instead.
                if (!later.claim())
                    answered = later.handOver(QStringLiteral("PellamDocument"), 3, 100);
            }
            // The SingleInstance object is destroyed at the end of the block above, before its
            // connection is dropped.
            QDBusConnection::disconnectFromBus("laterStart");
            return answered;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver.isFinished(); }, 10000));
        EXPECT_TRUE(handedOver.result());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(frame->isMinimized());
    }
}

TEST_F(StartupSerialTest, HandOverFromAnotherProgramIsRefused)
{
    const QString gdbus = QStandardPaths::findExecutable("gdbus");
    if (gdbus.isEmpty())
        GTEST_SKIP() << "gdbus is not installed";
    bool started = false;
    // An automation start keeps the frame hidden, so a frame shown afterwards would mean the call
    // was obeyed.
    auto app = start({"PellamDocument", "-Embedding"}, &started);
    ASSERT_TRUE(started);
    ASSERT_FALSE(app->mainFrame()->isVisible());

    QProcess caller;
    // The call to the command-line member comes from gdbus, a program other than this one.
    caller.start(gdbus, {"call", "--session", "--dest", AppBus::kApplicationService, "--object-path",
                         AppBus::kInstancePath, "--method",
                         AppBus::kInstanceInterface + "." + AppBus::kCommandLineMember, "x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return caller.state() == QProcess::NotRunning; }, 10000));
    EXPECT_NE(caller.exitCode(), 0);
    // The refusal comes back to gdbus as an AccessDenied error on its error output.
    EXPECT_TRUE(caller.readAllStandardError().contains("AccessDenied"));
    EXPECT_FALSE(app->mainFrame()->isVisible());
}

} // namespace
