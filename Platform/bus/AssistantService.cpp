/*
 * Runs the assistant's side of the bus protocol: a BusEndpoint serves the main program's two
 * records, a signal match feeds its broadcasts to onBroadcast, and replies go back as calls to its
 * AssistantLink object. The greeting links the halves: onBroadcast stores the greeter's unique
 * name, and both send methods stay silent until it is set. The destructor drops the signal match
 * only when start ran.
 */
#include "Platform/bus/AssistantService.h"

#include "Platform/bus/BusEndpoint.h"
#include "Platform/bus/BusNames.h"
#include "Platform/bus/BusPeer.h"

#include <QDBusConnectionInterface>
#include <QThread>

using namespace TarnwickBus;

namespace {

// One list for start's subscriptions and the destructor's unsubscriptions, so both cover the same
// members.
const QStringList& broadcastSignals()
{
    static const QStringList names{kAssistantInitSignal, kAssistantStopSignal, kAssistantStartSignal,
                                   kAssistantRefreshFileSignal, kAssistantRefreshAllFilesSignal};
    return names;
}

QDBusMessage recordCall(const QString& address, const QString& member, const QVariantList& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(address, kAssistantLinkPath, kAssistantLinkInterface, member);
    call.setArguments(arguments);
    return call;
}

} // namespace

AssistantService::AssistantService(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_mainAddress(std::make_shared<const QString>())
{
    m_endpoint = std::make_unique<BusEndpoint>(m_connection, kAssistantInterface, kApplicationService);
    m_endpoint->addMethod({kSetLibraryStateMember,
                           QStringLiteral("iis"),
                           QString(),
                           {QStringLiteral("mode"), QStringLiteral("state"), QStringLiteral("path")},
                           [this](const QVariantList& arguments, const QString&) {
                               // The endpoint has already checked the signature "iis" before
                               // calling this, so these three arguments exist.
                               AssistantRecord record;
                               record.mode = arguments.at(0).toInt();
                               record.state = arguments.at(1).toInt();
                               record.path = arguments.at(2).toString();
                               QString error;
                               // A handler's false becomes a Failed error reply carrying its
                               // reason; the signal below fires only when no handler is set, so a
                               // record is not reported twice.
                               if (m_libraryStateHandler && !m_libraryStateHandler(record, error))
                                   throw BusEndpoint::Failure{kLibraryStateFailedError, error};
                               if (!m_libraryStateHandler)
                                   Q_EMIT copyDataReceived(COPYDATA_SET_LIBRARY_STATE, record);
                               return QVariantList();
                           }});
    m_endpoint->addMethod(
        {kQueryOpenLibrariesMember, QString(), QString(), {}, [this](const QVariantList&, const QString&) {
             Q_EMIT copyDataReceived(COPYDATA_QUERY_OPEN_LIBRARIES, AssistantRecord());
             return QVariantList();
         }});
}

AssistantService::~AssistantService()
{
    if (m_listening) {
        for (const QString& name : broadcastSignals()) {
            m_connection.disconnect(QString(), kBroadcastPath, kBroadcastInterface, name, this,
                                    SLOT(onBroadcast(QDBusMessage)));
        }
    }
    if (m_connection.isConnected() && m_connection.interface())
        m_connection.interface()->unregisterService(kAssistantService);
}

bool AssistantService::claimName()
{
    QDBusConnectionInterface* bus = m_connection.interface();
    if (!m_connection.isConnected() || !bus)
        return false;
    // DontQueueService fails at once when the name is already owned; any reply but
    // ServiceRegistered counts as failure.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus->registerService(kAssistantService, QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

bool AssistantService::start()
{
    if (!m_connection.isConnected() || !m_endpoint->registerAt(kAssistantPath))
        return false;
    bool ok = true;
    for (const QString& name : broadcastSignals()) {
        // connect runs before && ok, so one failed member does not stop the rest from being
        // subscribed; m_listening is set even then.
        ok = m_connection.connect(QString(), kBroadcastPath, kBroadcastInterface, name, this,
                                  SLOT(onBroadcast(QDBusMessage))) &&
             ok;
    }
    m_listening = true;
    return ok;
}

QString AssistantService::mainAddress() const
{
    // Never null: the constructor stores an empty string, and a reader keeps its copy alive while
    // setMainAddress replaces it.
    return *m_mainAddress.load();
}

void AssistantService::setMainAddress(const QString& address)
{
    m_mainAddress.store(std::make_shared<const QString>(address));
}

void AssistantService::onBroadcast(const QDBusMessage& message)
{
    // Only the main program steers the assistant; the assistant's own START comes back here too.
    if (!IsNameOwner(m_connection, message.service(), kApplicationService))
        return;
    const QString& member = message.member();
    if (member == kAssistantInitSignal) {
        // The greeter's unique name, already checked as the owner of Tarnwick.Application; the
        // answer carries the assistant's own unique name.
        setMainAddress(message.service());
        m_connection.send(recordCall(message.service(), kAssistantHwndMember, {m_connection.baseService()}));
        Q_EMIT initReceived(message.service());
    } else if (member == kAssistantStopSignal) {
        Q_EMIT stopReceived();
    } else if (member == kAssistantStartSignal) {
        Q_EMIT startReceived();
    } else if (member == kAssistantRefreshFileSignal) {
        // idFile is 0 when the signal has no argument; TARNWICK_ASSISTANT_REFRESH_ALLFILES is
        // subscribed but matches no branch.
        Q_EMIT refreshFileReceived(message.arguments().value(0).toInt());
    }
}

void AssistantService::sendOpenLibraries(const QStringList& paths)
{
    const QString address = mainAddress();
    // Before any greeting the answer is dropped silently.
    if (!address.isEmpty())
        m_connection.send(recordCall(address, kOpenLibrariesMember, {paths}));
}

bool AssistantService::sendLibraryChanged(const QString& libraryPath)
{
    const QString address = mainAddress();
    if (address.isEmpty())
        return false;
    const QDBusMessage call = recordCall(address, kLibraryChangedMember, {libraryPath});
    // On the owning thread the call is only queued and true means it was sent; a worker blocks for
    // the answer, and an error reply or time-out gives false. The answer's integer is not read.
    if (QThread::currentThread() == thread())
        return m_connection.send(call);
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, kWorkerCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void AssistantService::broadcastStart()
{
    EmitBroadcast(m_connection, kAssistantStartSignal);
}
