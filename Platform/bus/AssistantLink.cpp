/*
 * Links the program to an assistant process over D-Bus. It registers an endpoint offering three
 * methods to the assistant, sends broadcast signals, and reports library states to the assistant
 * that last called it. The assistant makes itself known through the kAssistantHwndMember method:
 * its sender name becomes m_assistantAddress and is asked at once for its open libraries. The list
 * arrives through the kOpenLibrariesMember method and is passed on as a signal. notifyLibraryState
 * sends nothing until that address is set, and the methods can be reached only after start has
 * registered the endpoint.
 */
#include "Platform/bus/AssistantLink.h"

#include <QDBusError>
#include <QDebug>
#include <QLoggingCategory>

#include "Platform/bus/BusEndpoint.h"
#include "Platform/bus/BusNames.h"
#include "Platform/bus/BusPeer.h"

namespace {

Q_LOGGING_CATEGORY(lcBus, "pellam.bus")

} // namespace

using namespace TarnwickBus;

AssistantLink::AssistantLink(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    m_endpoint = std::make_unique<BusEndpoint>(m_connection, kAssistantLinkInterface, kAssistantService);
    // The string argument is not used; only the sender name matters, and there is no reply value.
    m_endpoint->addMethod({kAssistantHwndMember,
                           QStringLiteral("s"),
                           QString(),
                           {QStringLiteral("assistant")},
                           [this](const QVariantList&, const QString& sender) {
                               // The address is the caller's own name, which the bus vouches for.
                               m_assistantAddress = sender;
                               Q_EMIT assistantFound(sender);
                               // Sent without waiting; the libraries come back later as a call of
                               // the kOpenLibrariesMember method.
                               m_connection.send(QDBusMessage::createMethodCall(
                                   sender, kAssistantPath, kAssistantInterface, kQueryOpenLibrariesMember));
                               return QVariantList();
                           }});
    m_endpoint->addMethod({kLibraryChangedMember,
                           QStringLiteral("s"),
                           QStringLiteral("i"),
                           {QStringLiteral("path")},
                           [this](const QVariantList& arguments, const QString&) {
                               const QString path = arguments.at(0).toString();
                               // With no handler set the reply is 1; libraryChanged is emitted in
                               // either case, after the handler has run.
                               int result = 1;
                               if (m_libraryChangedHandler)
                                   result = m_libraryChangedHandler(path);
                               Q_EMIT libraryChanged(path);
                               return QVariantList{result};
                           }});
    m_endpoint->addMethod({kOpenLibrariesMember,
                           QStringLiteral("as"),
                           QString(),
                           {QStringLiteral("paths")},
                           [this](const QVariantList& arguments, const QString&) {
                               // Keeps at most kMaxOpenLibraries paths; a shorter list passes
                               // whole.
                               Q_EMIT openLibrariesReceived(
                                   arguments.at(0).toStringList().mid(0, kMaxOpenLibraries));
                               return QVariantList();
                           }});
}

AssistantLink::~AssistantLink() = default;

bool AssistantLink::start()
{
    // Registration is not attempted on a connection that is not connected.
    return m_connection.isConnected() && m_endpoint->registerAt(kAssistantLinkPath);
}

void AssistantLink::greet()
{
    // Carries this connection's unique bus name.
    EmitBroadcast(m_connection, kAssistantInitSignal, {m_connection.baseService()});
}

void AssistantLink::broadcastStop()
{
    EmitBroadcast(m_connection, kAssistantStopSignal);
}

void AssistantLink::broadcastStart()
{
    EmitBroadcast(m_connection, kAssistantStartSignal);
}

void AssistantLink::broadcastRefreshFile(int idFile)
{
    EmitBroadcast(m_connection, kAssistantRefreshFileSignal, {idFile});
}

bool AssistantLink::notifyLibraryState(const QString& libraryPath, int mode, int state)
{
    // False until an assistant has called the kAssistantHwndMember method, because there is no
    // address to send to.
    if (m_assistantAddress.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(m_assistantAddress, kAssistantPath,
                                                       kAssistantInterface, kSetLibraryStateMember);
    // The qint32 casts give the D-Bus integer type; the order is mode, state, path.
    call << qint32(mode) << qint32(state) << libraryPath;
    // Not waited for; an assistant that could not record the state says so in its error reply.
    return m_connection.callWithCallback(call, this, SLOT(onLibraryStateStored()),
                                         SLOT(onLibraryStateFailed(QDBusError)));
}

void AssistantLink::setLibraryChangedHandler(LibraryChangedHandler handler)
{
    m_libraryChangedHandler = std::move(handler);
}

// A successful reply needs no action; the slot gives callWithCallback a target for the reply.
void AssistantLink::onLibraryStateStored() {}

void AssistantLink::onLibraryStateFailed(const QDBusError& error)
{
    // The failure is logged and passed on to listeners with the assistant's error text.
    qCWarning(lcBus).noquote() << "The assistant could not record a library state:" << error.message();
    Q_EMIT libraryStateFailed(error.message());
}
