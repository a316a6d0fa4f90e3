// The main program itself as an automation server: a program started by hand, and one that the
// bus starts from the activation file, each driven by dbus-send as an outside client.
#include "Platform/bus/BusNames.h"
#include "PrivateBus.h"

#include "store/host/StoreHost.h"
#include "store/schema/GlobalSettings.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

const QString kProgram = QStringLiteral(PELLAM_BIN_DIR "/PellamDocument");
const QString kMenuProgram = QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentShell");

// The data and config folders of the programs, set before the bus starts so that the bus and
// every program it starts use them too.
struct ScratchHome
{
    ScratchHome()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = dir.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            qputenv(name, folder.toUtf8());
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QString data() const { return dir.filePath(QStringLiteral("XDG_DATA_HOME")); }
    QTemporaryDir dir;
};

class RealProgramSerialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(kProgram).isExecutable())
            GTEST_SKIP() << "the main program is not built";
        ASSERT_FALSE(bus.address().isEmpty());
        observer = bus.connect(QStringLiteral("observer"));
        file = home.dir.filePath(QStringLiteral("自动化 文件.txt"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("added through automation\n");
    }
    void TearDown() override
    {
        // Everything the programs started on this bus ends with it.
        for (const QString& name : {TarnwickBus::kApplicationService, TarnwickBus::kAssistantService}) {
            const uint pid = ownerPid(name);
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    uint ownerPid(const QString& name)
    {
        if (!observer.interface()->isServiceRegistered(name))
            return 0;
        const QDBusReply<uint> pid = observer.interface()->servicePid(name);
        return pid.isValid() ? pid.value() : 0;
    }

    // dbus-send's printed reply (empty when the call failed).
    QString call(const QString& member, const QString& argument = QString())
    {
        QStringList arguments = {QStringLiteral("--bus=") + bus.address(),
                                 QStringLiteral("--print-reply"),
                                 QStringLiteral("--reply-timeout=60000"),
                                 QStringLiteral("--dest=") + TarnwickBus::kApplicationService,
                                 TarnwickBus::kApplicationPath,
                                 TarnwickBus::kApplicationInterface + QLatin1Char('.') + member};
        if (!argument.isNull())
            arguments << QStringLiteral("string:") + argument;
        QProcess send;
        send.start(QStringLiteral("dbus-send"), arguments);
        if (!send.waitForFinished(90000) || send.exitCode() != 0)
            return QString();
        lastReply = QString::fromUtf8(send.readAllStandardOutput());
        return lastReply;
    }

    // The bus name of the client that made the last call: dbus-send prints it as the destination.
    QString lastCaller() const
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("destination=(\\S+)")).match(lastReply);
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // AddFile until the start library is open and took the file (it opens a moment after start).
    // Each try runs dbus-send; the program tells nothing outside when its library is open.
    bool addUntilAdded()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            if (call(TarnwickBus::kAddFileMember, file).contains(QStringLiteral("int32 1")))
                return true;
            QThread::msleep(500);
        }
        return false;
    }

    QString dataFolder() const { return home.data() + QStringLiteral("/Pellam Software/Pellam Document/"); }

    bool libraryHasFile(const QString& library = QString())
    {
        CLibraryDatabase database;
        if (!database.Open(library.isEmpty() ? dataFolder() + QStringLiteral("开始.db") : library))
            return false;
        LibraryContext context;
        context.database = &database;
        CTFiles files(&context);
        return files.FindIDByPath(file) > 0;
    }

    // done is asked once per try, never again after it said yes. It polls: what it asks lies in
    // the other process's files, which send no event here.
    bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (done())
                return true;
            if (clock.elapsed() >= timeoutMs)
                return false;
            QThread::msleep(100);
        }
    }

    ScratchHome home;
    // The bus starts the program from the activation file that its /Register run writes.
    PrivateBus bus{home.data() + QStringLiteral("/dbus-1/services")};
    QDBusConnection observer{QStringLiteral("none")};
    QProcess program;
    QString file;
    QString lastReply;
};

TEST_F(RealProgramSerialTest, ARunningProgramShowsAndAddsFiles)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    program.setProcessEnvironment(environment);
    program.start(kProgram, {});
    ASSERT_TRUE(waitFor([&] { return ownerPid(TarnwickBus::kApplicationService) > 0; }, 30000));

    EXPECT_FALSE(call(TarnwickBus::kShowMember).isEmpty());
    EXPECT_TRUE(call(TarnwickBus::kAddFileMember, QStringLiteral("relative.txt"))
                    .contains(QStringLiteral("int32 0")));
    ASSERT_TRUE(addUntilAdded());
    EXPECT_TRUE(libraryHasFile());
}

// The default library chosen in the library settings outlives a start that opens the start
// library, and the menu's AddFile (Show, then AddFile) adds to it.
TEST_F(RealProgramSerialTest, AStartWithNothingToReopenKeepsTheChosenDefaultLibrary)
{
    const QString chosen = home.dir.filePath(QStringLiteral("选定.twk"));
    DefaultStoreHost host;
    {
        CLibraryDatabase library;
        ASSERT_TRUE(library.Open(chosen, host));
        library.Close();
        GlobalSettings settings;
        ASSERT_TRUE(settings.Open(dataFolder() + QStringLiteral("DefaultLibrary.twk"), host));
        ASSERT_EQ(settings.SetDefaultLibrary(chosen), 1);
        settings.Close();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    program.setProcessEnvironment(environment);
    program.start(kProgram, {});
    ASSERT_TRUE(waitFor([&] { return ownerPid(TarnwickBus::kApplicationService) > 0; }, 30000));
    // Nothing to reopen: the start library opens.
    ASSERT_TRUE(
        waitFor([&] { return QFileInfo(dataFolder() + QStringLiteral("开始.db")).size() > 0; }, 60000));

    EXPECT_FALSE(call(TarnwickBus::kShowMember).isEmpty());
    ASSERT_TRUE(addUntilAdded());
    EXPECT_TRUE(libraryHasFile(chosen));
    EXPECT_FALSE(libraryHasFile());
    GlobalSettings settings;
    ASSERT_TRUE(settings.Open(dataFolder() + QStringLiteral("DefaultLibrary.twk"), host));
    QString recorded;
    EXPECT_EQ(settings.GetDefaultLibrary(recorded), 1);
    EXPECT_EQ(recorded, chosen);
}

TEST_F(RealProgramSerialTest, TheBusStartsAHiddenProgramThatShowKeepsAfterItsClientLeft)
{
    // /Register writes the activation file and ends.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcess registration;
    registration.setProcessEnvironment(environment);
    registration.start(kProgram, {QStringLiteral("/Register")});
    ASSERT_TRUE(registration.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(home.data() + QStringLiteral("/dbus-1/services/Tarnwick.Application.service")));
    QProcess::execute(QStringLiteral("dbus-send"),
                      {QStringLiteral("--bus=") + bus.address(), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus.ReloadConfig")});
    // Kill the assistant the registration run started; the activated program starts its own.
    const uint assistant = ownerPid(TarnwickBus::kAssistantService);
    if (assistant > 0)
        ::kill(pid_t(assistant), SIGKILL);

    ASSERT_FALSE(call(TarnwickBus::kShowMember).isEmpty()) << "the bus did not start the program";
    const uint started = ownerPid(TarnwickBus::kApplicationService);
    ASSERT_GT(started, 0u);
    ASSERT_TRUE(addUntilAdded());
    EXPECT_TRUE(libraryHasFile());
    // Shown: its clients are gone, and it stays. The bus tells the program that the last client
    // left before it says so to us, so a call made after that reaches the program behind the notice.
    const QString client = lastCaller();
    ASSERT_FALSE(client.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !observer.interface()->isServiceRegistered(client); }, 20000));
    const QDBusMessage reply = observer.call(
        QDBusMessage::createMethodCall(TarnwickBus::kApplicationService, TarnwickBus::kApplicationPath,
                                       TarnwickBus::kApplicationInterface, TarnwickBus::kShowMember),
        QDBus::Block, 60000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << "the program ended with its last client";
    EXPECT_EQ(ownerPid(TarnwickBus::kApplicationService), started);
}

TEST_F(RealProgramSerialTest, AProgramTheBusStartedEndsWithItsLastClientWhileHidden)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    program.setProcessEnvironment(environment);
    program.start(kProgram, {QStringLiteral("-Embedding")});
    ASSERT_TRUE(waitFor([&] { return ownerPid(TarnwickBus::kApplicationService) > 0; }, 30000));
    EXPECT_TRUE(call(TarnwickBus::kAddFileMember, QStringLiteral("relative.txt"))
                    .contains(QStringLiteral("int32 0")));
    EXPECT_TRUE(program.waitForFinished(20000)) << "the hidden program stayed after its client left";
}

TEST_F(RealProgramSerialTest, TheMenuProgramHandsFilesToTheRunningProgramAndTellsWhatFailed)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("PELLAM_SHELL_NO_WINDOW"), QStringLiteral("1"));
    auto menu = [&](const QStringList& arguments, QString* said = nullptr) {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(kMenuProgram, arguments);
        run.waitForFinished(90000);
        if (said)
            *said = QString::fromLocal8Bit(run.readAllStandardError());
        return run.exitCode();
    };
    QString said;
    EXPECT_EQ(menu({QStringLiteral("add"), file}, &said), 1); // nothing serves the name yet
    EXPECT_FALSE(said.isEmpty());

    program.setProcessEnvironment(environment);
    program.start(kProgram, {});
    ASSERT_TRUE(waitFor([&] { return ownerPid(TarnwickBus::kApplicationService) > 0; }, 30000));
    int tries = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            ++tries;
            return menu({QStringLiteral("add"), QStringLiteral("--"), file}, &said) == 0;
        },
        60000))
        << tries << " tries: " << said.toStdString();
    EXPECT_TRUE(libraryHasFile());
    EXPECT_EQ(menu({QStringLiteral("add"), file}, &said), 1); // already in the library: nothing added
    EXPECT_FALSE(said.isEmpty());
    EXPECT_EQ(menu({QStringLiteral("convert"), home.dir.path()}), 1); // a folder is not convertible
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
