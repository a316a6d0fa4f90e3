/*
 * Makes this process the first instance in one of two ways. With a session bus, it serves its
 * object at the instance path and then tries to take the application name. Without a bus, it takes
 * a lock file in the data folder. claim must run first: handOver works only when claim used the
 * bus. The first instance's COPYDATA_COMMAND_LINE accepts a caller only when it runs as the same
 * user and from the same program file, and then emits activationRequested. The destructor undoes
 * only what claim registered.
 */
#include "app/SingleInstance.h"

#include "app/AppBus.h"

#include "store/host/StoreHost.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

SingleInstance::SingleInstance(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

SingleInstance::~SingleInstance()
{
    // The name is released only by a process that got it over the bus.
    if (m_registered)
        m_bus.unregisterObject(AppBus::kInstancePath);
    if (m_first && m_usesBus && m_bus.isConnected())
        m_bus.unregisterService(AppBus::kApplicationService);
}

bool SingleInstance::claim()
{
    if (m_bus.isConnected() && m_bus.interface()) {
        m_usesBus = true;
        // The hand-over is served before the name is taken, so a later start never finds the name
        // without it.
        m_registered =
            m_bus.registerObject(AppBus::kInstancePath, this, QDBusConnection::ExportScriptableSlots);
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            m_bus.interface()->registerService(AppBus::kApplicationService,
                                               QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
        // An invalid reply counts as not first, just like a name that is already taken.
        m_first = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
        // A start that did not get the name takes its object off the bus again.
        if (!m_first && m_registered) {
            m_bus.unregisterObject(AppBus::kInstancePath);
            m_registered = false;
        }
        return m_first;
    }
    const QString folder = StandardDataFolder();
    if (folder.isEmpty()) {
        m_first = true; // nowhere to keep a lock: nothing to give way to either
        return true;
    }
    m_lock = std::make_unique<QLockFile>(folder + AppBus::kInstanceMutexName + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    // tryLock(0) returns at once. m_lock keeps the lock for as long as this object lives.
    m_first = m_lock->tryLock(0);
    return m_first;
}

bool SingleInstance::handOver(const QString& commandLine, int attempts, int pauseMs)
{
    // A start that used the lock file has no bus to hand its command line over on.
    if (!m_usesBus)
        return false;
    // With the defaults, attempts 3 and pauseMs 1000, there are up to three calls with two
    // one-second pauses between them. Each call can also wait for its own time-out.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(AppBus::kApplicationService, AppBus::kInstancePath,
                                           AppBus::kInstanceInterface, AppBus::kCommandLineMember);
        call << commandLine;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, TarnwickBus::kDaemonCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        if (attempt + 1 < attempts) {
            // The thread sleeps at idle priority and is set back to inherit its priority
            // afterwards.
            QThread::currentThread()->setPriority(QThread::IdlePriority);
            QThread::msleep(pauseMs);
            QThread::currentThread()->setPriority(QThread::InheritPriority);
        }
    }
    return false;
}

bool SingleInstance::senderIsThisProgram() const
{
    // A plain C++ call, not made over the bus, is accepted.
    if (!calledFromDBus())
        return true;
    QDBusConnectionInterface* bus = connection().interface();
    if (!bus)
        return false;
    const QString sender = message().service();
    const QDBusReply<uint> uid = bus->serviceUid(sender);
    // The caller must run under this process's user id.
    if (!uid.isValid() || uid.value() != ::getuid())
        return false;
    const QDBusReply<uint> pid = bus->servicePid(sender);
    if (!pid.isValid())
        return false;
    // Only a start of this same program file hands over.
    const QString senderProgram =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).canonicalFilePath();
    const QString ourProgram = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // If the caller's program file cannot be resolved, its path is empty and the caller is
    // refused.
    return !senderProgram.isEmpty() && senderProgram == ourProgram;
}

int SingleInstance::COPYDATA_COMMAND_LINE(const QString& commandLine)
{
    // A refused caller gets an access-denied error reply and 0. An accepted caller gets 1 after
    // the signal is emitted.
    if (!senderIsThisProgram()) {
        sendErrorReply(TarnwickBus::kAccessDeniedError, QStringLiteral("not a start of this program"));
        return 0;
    }
    Q_EMIT activationRequested(commandLine);
    return 1;
}
