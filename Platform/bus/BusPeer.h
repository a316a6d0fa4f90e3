#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

namespace TarnwickBus {

// True when sender (a unique name) is the current owner of wellKnownName. Asks the bus
// daemon each time, so a program that has just lost or taken over the name is judged by the
// daemon's word, not by a cached one; waits at most kDaemonCallTimeoutMs.
bool IsNameOwner(const QDBusConnection& connection, const QString& sender, const QString& wellKnownName);

// Sends one of the broadcast messages to everyone listening on the bus.
bool EmitBroadcast(const QDBusConnection& connection, const QString& signal,
                   const QVariantList& arguments = {});

} // namespace TarnwickBus
