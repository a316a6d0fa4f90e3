/*
 * Serves one D-Bus interface from a table of methods without generated adaptors: addMethod fills
 * the table before registerAt puts the object on a path, introspect describes the table, and
 * handleMessage checks each call's signature and sender before running its handler and turning its
 * result or Failure into the reply.
 */
#include "Platform/bus/BusEndpoint.h"

#include "Platform/bus/BusNames.h"
#include "Platform/bus/BusPeer.h"

namespace {

// Writes one arg line per type: "iis" gives mode, state and path, while "as" is a single argument
// because an a takes the next character. A type with no name at index n is named argN.
QString argumentXml(const QString& signature, const QStringList& names, const QString& direction)
{
    // Only single-character types and "as" occur in this protocol.
    QString xml;
    int index = 0;
    for (int i = 0; i < signature.size(); ++i, ++index) {
        QString type = signature.mid(i, 1);
        if (type == QLatin1String("a")) {
            type = signature.mid(i, 2);
            ++i;
        }
        xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
                   .arg(names.value(index, QStringLiteral("arg%1").arg(index)), type, direction);
    }
    return xml;
}

} // namespace

BusEndpoint::BusEndpoint(const QDBusConnection& connection, const QString& interfaceName,
                         const QString& peerService, QObject* parent)
    : QDBusVirtualObject(parent), m_connection(connection), m_interface(interfaceName),
      m_peerService(peerService)
{}

BusEndpoint::~BusEndpoint()
{
    // Only a path that registerAt actually took is unregistered.
    if (!m_path.isEmpty())
        m_connection.unregisterObject(m_path);
}

void BusEndpoint::addMethod(Method method)
{
    m_methods.append(std::move(method));
}

bool BusEndpoint::registerAt(const QString& path)
{
    // SingleNode answers the exact path only, not paths below it.
    if (!m_connection.registerVirtualObject(path, this, QDBusConnection::SingleNode))
        return false;
    m_path = path;
    return true;
}

const BusEndpoint::Method* BusEndpoint::findMethod(const QString& name) const
{
    // With duplicate names the first method added wins.
    for (const Method& method : m_methods) {
        if (method.name == name)
            return &method;
    }
    return nullptr;
}

QString BusEndpoint::introspect(const QString&) const
{
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(m_interface);
    for (const Method& method : m_methods) {
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(method.name);
        xml += argumentXml(method.inSignature, method.argumentNames, QStringLiteral("in"));
        xml += argumentXml(method.outSignature, {QStringLiteral("result")}, QStringLiteral("out"));
        xml += QStringLiteral("    </method>\n");
    }
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

bool BusEndpoint::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // A call without an interface name is matched by its member alone.
    if (!message.interface().isEmpty() && message.interface() != m_interface)
        return false;
    const Method* method = findMethod(message.member());
    // Declined calls return false and are left to Qt's own handling.
    if (!method)
        return false;

    // Returns true so the message counts as handled even when the caller wants no error reply.
    auto refuse = [&](const QString& error, const QString& text) {
        if (message.isReplyRequired())
            connection.send(message.createErrorReply(error, text));
        return true;
    };
    if (message.signature() != method->inSignature) {
        return refuse(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                      QStringLiteral("%1 takes (%2)").arg(method->name, method->inSignature));
    }
    // Checked after the signature, so a malformed call is refused before the blocking ask to the
    // bus daemon.
    if (!TarnwickBus::IsNameOwner(connection, message.service(), m_peerService)) {
        return refuse(TarnwickBus::kAccessDeniedError,
                      QStringLiteral("only the owner of %1 may call %2").arg(m_peerService, method->name));
    }

    QVariantList results;
    try {
        // Only Failure becomes an error reply; other exceptions are not caught here.
        results = method->handler(message.arguments(), message.service());
    } catch (const Failure& failure) {
        return refuse(failure.name, failure.text);
    }
    if (message.isReplyRequired())
        connection.send(message.createReply(results));
    return true;
}
