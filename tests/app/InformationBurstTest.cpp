// A burst of AddFile calls over the bus, each adding one file to the default library, while the
// information dialog of the first is open: the calls are all answered at once, no dialog opens
// inside another, and the files gathered meanwhile get one dialog after it.
#include "ScriptedUserInteraction.h"
#include "StoreTestSql.h"
#include "app/AppStoreHost.h"

#include "LibraryFixture.h"
#include "Platform/bus/BusNames.h"
#include "PrivateBus.h"
#include "automation/AutomationActions.h"
#include "automation/TarnwickAutomation.h"

#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The scripted user stands in for the modal run of each information dialog, so the test can record
// every dialog's class and how deeply the runs nest while AddFile calls arrive over a private bus.
TEST(InformationBurstTest, AddFileCallsWhileTheDialogIsOpenAreAnsweredAndGatheredIntoOneDialog)
{
    // One call opens the first dialog and the other 39 are sent from inside it, so the burst is
    // larger than one dialog's worth.
    constexpr int kCalls = 40;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString libraryPath = home.filePath(QStringLiteral("默认.twk"));
    ASSERT_TRUE(CreateFixtureLibrary(libraryPath));
    CLibraryDatabase database;
    ASSERT_TRUE(database.OpenConnection(libraryPath));
    ScriptedUserInteraction user;
    AppStoreHost host(user);
    DocumentPropertyAccess properties;
    QStringList specialFolders;
    LibraryContext context;
    context.database = &database;
    context.libraryPath = libraryPath;
    context.specialFolders = &specialFolders;
    context.host = &host;
    context.properties = &properties;
    RepositoryInfo repository;
    // The context points at the database, host and property reader, and the repository points back
    // at the context, so the hook below can hand out a fully wired library.
    repository.context = &context;

    QStringList files;
    for (int i = 0; i < kCalls; ++i) {
        files << home.filePath(QStringLiteral("文件 %1.txt").arg(i));
        QFile out(files.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("burst\n");
    }

    AutomationActions::Hooks hooks;
    hooks.defaultLibraryPath = [&] { return libraryPath; };
    // Only the fixture library path maps to the repository; any other path gets null.
    hooks.findOpenLibrary = [&](const QString& path) { return path == libraryPath ? &repository : nullptr; };
    AutomationActions actions(hooks, host);
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection server = bus.connect(QStringLiteral("burst-server"));
    // The server must own the application service name before the client calls, since each call is
    // addressed by that name.
    ASSERT_TRUE(PrivateBus::own(server, TarnwickBus::kApplicationService));
    TarnwickAutomation object(actions);
    ASSERT_TRUE(object.registerOn(server));
    QDBusConnection client = bus.connect(QStringLiteral("burst-client"));

    std::vector<QDBusPendingCall> calls;
    auto addFile = [&](const QString& path) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(TarnwickBus::kApplicationService, TarnwickBus::kApplicationPath,
                                           TarnwickBus::kApplicationInterface, TarnwickBus::kAddFileMember);
        call << path;
        // asyncCall returns at once with a 20000 ms timeout; each pending call is kept so
        // answered() can count the finished ones and the replies can be checked at the end.
        calls.push_back(client.asyncCall(call, 20000));
    };
    auto answered = [&] {
        int count = 0;
        for (const QDBusPendingCall& call : calls)
            count += call.isFinished() ? 1 : 0;
        return count;
    };

    QWidget window;
    AppStoreHost::InformationHooks information;
    // The dialog's parent window is given only for this context; any other context gets null.
    information.window = [&](LibraryContext* c) { return c == &context ? &window : nullptr; };
    int depth = 0;
    int deepest = 0;
    QStringList dialogs;
    int answeredWhileOpen = 0;
    // depth counts runs now on the stack and deepest keeps its maximum, so a dialog run from
    // inside another would leave deepest at 2.
    user.onRun = [&](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        deepest = std::max(deepest, ++depth);
        // Only the first dialog sends the other 39 calls and waits; every later dialog is rejected
        // at once.
        if (dialogs.size() == 1) {
            // The user leaves the first dialog open while the other calls come in.
            // An event loop of its own, as the dialog's modal run has.
            for (int i = 1; i < kCalls; ++i)
                addFile(files[i]);
            QEventLoop open;
            QTimer poll;
            // Polling every 10 ms quits the loop as soon as all 40 pending calls have finished.
            QObject::connect(&poll, &QTimer::timeout, &open, [&] {
                if (answered() == kCalls)
                    open.quit();
            });
            poll.start(10);
            // The 20 s single shot bounds the wait if some calls never finish.
            QTimer::singleShot(20000, &open, &QEventLoop::quit);
            open.exec();
            // Taken before the first dialog returns, so the check against kCalls proves every call
            // was answered while it was still open.
            answeredWhileOpen = answered();
        }
        --depth;
        return int(QDialog::Rejected);
    };
    host.setInformationHooks(information);

    addFile(files[0]);
    // Waits until a second dialog has run and returned; 30 s is more than the 20 s the first
    // dialog may wait.
    EXPECT_TRUE(WaitFor([&] { return dialogs.size() >= 2 && depth == 0; }, 30000));

    EXPECT_EQ(deepest, 1) << "an information dialog opened inside another";
    EXPECT_EQ(answeredWhileOpen, kCalls);
    for (QDBusPendingCall& call : calls) {
        const QDBusPendingReply<int> reply(call);
        EXPECT_TRUE(reply.isValid()) << reply.error().message().toStdString();
        // Each AddFile call is expected to answer 1.
        EXPECT_EQ(reply.value(), 1);
    }
    // The first file's own dialog, then one for the files gathered while it was open.
    EXPECT_EQ(dialogs,
              (QStringList{QStringLiteral("CGetInfoDlg"), QStringLiteral("CMultipleProfileInformationDlg")}));
    // All 40 files end up in the library's Files table.
    EXPECT_EQ(StoreTest::QueryInt(database, QStringLiteral("select count(*) from Files")), kCalls);
    database.Close();
}

} // namespace
