#include "workspace/WorkspaceNotifier.h"

#include "store/host/StoreHost.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void DesktopNotifier::notify(const QString& title, const QString& text)
{
    // As the program's tray balloons: only while the user keeps the program's icon shown.
    if (m_host.option(QStringLiteral("ShowIconInSystemTray"), 0).toInt() != 1)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The same limits as a tray balloon: a longer text is cut.
    call << QStringLiteral("沛澜智慧文档管理") << uint(0) << QStringLiteral("pellam-document")
         << title.left(63) << text.left(255) << QStringList() << QVariantMap() << int(10000);
    // No reply is awaited: the user-interface thread never waits on the desktop.
    bus.send(call);
}
