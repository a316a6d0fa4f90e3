// Owns org.freedesktop.Notifications on the test bus, standing in for the desktop's service.
#include "QtPrinters.h"
#include "command/CommandRouter.h"
#include "frame/MainFrame.h"
#include "options/Registry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;

public Q_SLOTS:
    // The parameters follow the Notify call of the notification spec: app name, replaced id, icon,
    // summary, body, actions, hints and timeout. Only summary and body are kept.
    Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap&, int)
    {
        summaries << summary;
        bodies << body;
        return 1;
    }
};

TEST(TrayBalloonSerialTest, BalloonFromAWorkerThreadReachesTheNotificationServiceWithoutATray)
{
    // With a tray, the balloon would go to the tray icon instead of this service.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());

    FakeNotifications service;
    // A second, separately named connection owns the service name. This way the frame's calls on
    // the shared session connection really cross the bus to reach it.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notifications");
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.Notifications"));

    CommandRouter router;
    CMainFrame frame(router);
    const QString longText = QString(300, QChar(u'文'));
    const QString longTitle = QString(80, QChar(u'题'));

    // The option is off: nothing.
    frame.ShowTrayBalloon("t", "x");
    EXPECT_TRUE(service.summaries.isEmpty());

    CRegistry::WriteProfileValue("Options", "ShowIconInSystemTray", 1);
    // The balloon is raised from a thread other than the GUI thread.
    QThread* worker = QThread::create([&] { frame.ShowTrayBalloon(longTitle, longText); });
    worker->start();
    worker->wait();
    delete worker;
    // qWaitFor spins the event loop so the service connection can deliver the call, for up to 5000
    // ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.summaries.isEmpty(); }, 5000));
    // The bus keeps one sender's calls in order: a balloon shown while off would have come first.
    EXPECT_EQ(service.summaries, QStringList{longTitle.left(63)});
    EXPECT_EQ(service.bodies, QStringList{longText.left(255)});

    serviceBus.unregisterService("org.freedesktop.Notifications");
    // Drops the named connection so the service name is released.
    QDBusConnection::disconnectFromBus("notifications");
}

} // namespace

#include "TrayBalloonSerialTest.moc"
