// The desktop notifier against a stand-in for the desktop's notification service on the test bus.

#include "workspace/WorkspaceNotifier.h"
#include "WorkspaceTestSupport.h"

#include <QDBusConnection>
#include <QTest>

namespace {

// Exported with ExportScriptableSlots, so Notify, the only Q_SCRIPTABLE slot, is all the bus can
// call; it records each summary and answers with notification id 1.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Kept in arrival order, so comparing the whole list shows that nothing came in while the icon
    // was hidden.
    QStringList summaries;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&,
                             const QStringList&, const QVariantMap&, int)
    {
        summaries << summary;
        return 1;
    }
};

class TrayOptionHost : public DefaultStoreHost
{
public:
    QVariant option(const QString& key, const QVariant& fallback) override
    {
        // Only the tray-icon key is answered from shown; every other key gets its fallback.
        return key == QLatin1String("ShowIconInSystemTray") ? QVariant(shown) : fallback;
    }
    int shown = 0;
};

TEST(DesktopNotifier, NotifiesOnlyWhileTheProgramIconIsShown)
{
    WorkspaceTest::EnsureApplication();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    FakeNotifications service;
    // A connection of its own gives the fake service a bus name apart from the notifier's sender;
    // it is dropped by name at the end.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notifications");
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportScriptableSlots));
    // If another service already owns the name, the notices would reach it instead, so the test
    // cannot check them.
    if (!serviceBus.registerService("org.freedesktop.Notifications"))
        GTEST_SKIP() << "the bus has a notification service of its own";
    TrayOptionHost host;
    DesktopNotifier notifier(host);

    notifier.notify("off", "text");
    EXPECT_TRUE(service.summaries.isEmpty());

    host.shown = 1;
    notifier.notify("Tarnwick Workspace", "text");
    // qWaitFor runs the event loop, which lets the asynchronous call reach the service in this
    // same process.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.summaries.isEmpty(); }, 5000));
    // The bus keeps one sender's calls in order: a first notice would have come before this one.
    EXPECT_EQ(service.summaries, QStringList{"Tarnwick Workspace"});

    serviceBus.unregisterService("org.freedesktop.Notifications");
    QDBusConnection::disconnectFromBus("notifications");
}

} // namespace

#include "WorkspaceNotifierTest.moc"
