#include "TarnwickAutomation.h"

#include "BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

CTarnwickAutomation::CTarnwickAutomation(IAutomationHandler& handler, QObject* parent)
    : QObject(parent), m_handler(handler), m_bus(QStringLiteral("none"))
{}

CTarnwickAutomation::~CTarnwickAutomation()
{
    if (m_registered)
        m_bus.unregisterObject(TarnwickBus::kApplicationPath);
}

bool CTarnwickAutomation::registerOn(const QDBusConnection& bus)
{
    m_bus = bus;
    m_registered =
        m_bus.registerObject(TarnwickBus::kApplicationPath, this, QDBusConnection::ExportScriptableSlots);
    if (m_registered) {
        m_watcher =
            new QDBusServiceWatcher(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
            m_watcher->removeWatchedService(name);
            if (m_clients.remove(name) && m_clients.isEmpty())
                Q_EMIT lastClientGone();
        });
    }
    return m_registered;
}

bool CTarnwickAutomation::accept(Kind kind, const QString& text)
{
    if (!calledFromDBus())
        return false;
    const QString sender = message().service();
    // Only the user who runs the program drives it.
    QDBusConnectionInterface* daemon = connection().interface();
    const QDBusReply<uint> uid = daemon ? daemon->serviceUid(sender) : QDBusReply<uint>();
    if (!uid.isValid() || uid.value() != uint(::getuid())) {
        sendErrorReply(TarnwickBus::kAccessDeniedError,
                       QStringLiteral("the caller is not the program's user"));
        return false;
    }
    if (!m_clients.contains(sender)) {
        m_clients.insert(sender);
        if (m_watcher)
            m_watcher->addWatchedService(sender);
    }
    setDelayedReply(true);
    m_queue.push_back({kind, text, message()});
    if (!m_running)
        QTimer::singleShot(0, this, &CTarnwickAutomation::runFront);
    return true;
}

void CTarnwickAutomation::Show()
{
    accept(Kind::Show, QString());
}

int CTarnwickAutomation::AddFile(const QString& file)
{
    accept(Kind::AddFile, file);
    return 0;
}

int CTarnwickAutomation::ConvertToPDF(const QString& files)
{
    accept(Kind::ConvertToPdf, files);
    return 0;
}

void CTarnwickAutomation::runFront()
{
    if (m_running || m_queue.empty())
        return;
    m_running = true;
    const Request& request = m_queue.front();
    auto done = [this, alive = QPointer<CTarnwickAutomation>(this)](int result) {
        if (alive)
            finishFront(result);
    };
    switch (request.kind) {
    case Kind::Show:
        m_handler.show(done);
        break;
    case Kind::AddFile:
        m_handler.addFile(request.text, done);
        break;
    case Kind::ConvertToPdf:
        m_handler.convertToPdf(request.text.split(TarnwickBus::kConvertPathSeparator, Qt::SkipEmptyParts),
                               done);
        break;
    }
}

void CTarnwickAutomation::finishFront(int result)
{
    if (!m_running || m_queue.empty())
        return;
    const Request request = m_queue.front();
    m_queue.pop_front();
    m_running = false;
    if (request.kind == Kind::Show)
        m_bus.send(request.message.createReply());
    else
        m_bus.send(request.message.createReply(result));
    if (!m_queue.empty())
        QTimer::singleShot(0, this, &CTarnwickAutomation::runFront);
}
