/*
 * Helpers shared by the programs: IsNameOwner checks a sender against the owner the bus daemon
 * names, and EmitBroadcast sends protocol signals on the common broadcast path.
 */
#include "Platform/bus/BusPeer.h"

#include "Platform/bus/BusNames.h"

#include <QDBusMessage>

namespace TarnwickBus {

bool IsNameOwner(const QDBusConnection& connection, const QString& sender, const QString& wellKnownName)
{
    // An empty sender or a dropped connection is refused without asking the daemon.
    if (sender.isEmpty() || !connection.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << wellKnownName;
    const QDBusMessage reply = connection.call(ask, QDBus::Block, kDaemonCallTimeoutMs);
    // An error reply, as for a name nobody owns, or a time-out gives false.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toString() == sender;
}

bool EmitBroadcast(const QDBusConnection& connection, const QString& signal, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(kBroadcastPath, kBroadcastInterface, signal);
    message.setArguments(arguments);
    return connection.send(message);
}

} // namespace TarnwickBus
