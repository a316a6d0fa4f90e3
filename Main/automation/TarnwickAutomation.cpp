/*
 * Exports a D-Bus object whose three methods first check that the caller runs as the same user,
 * record it as a client and queue the call with a delayed reply. runFront serves the front request
 * through the handler. Show and AddFile hold m_running until their done reaches finishFront, which
 * sends the reply and schedules the next request. A ConvertToPDF at the front is taken off the
 * queue at once, and its reply waits in m_conversion until the dialog's done. A service watcher
 * drops clients whose bus names vanish and signals when none are left.
 */
#include "automation/TarnwickAutomation.h"

#include "Platform/bus/BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

TarnwickAutomation::TarnwickAutomation(IAutomationHandler& handler, QObject* parent)
    : QObject(parent), m_handler(handler), m_bus(QStringLiteral("none"))
{}

TarnwickAutomation::~TarnwickAutomation()
{
    if (m_registered)
        m_bus.unregisterObject(TarnwickBus::kApplicationPath);
}

bool TarnwickAutomation::registerOn(const QDBusConnection& bus)
{
    m_bus = bus;
    m_registered =
        m_bus.registerObject(TarnwickBus::kApplicationPath, this, QDBusConnection::ExportScriptableSlots);
    if (m_registered) {
        m_watcher =
            new QDBusServiceWatcher(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
            m_watcher->removeWatchedService(name);
            // lastClientGone is emitted only when removing a known client empties the set; a name
            // that was never a client changes nothing.
            if (m_clients.remove(name) && m_clients.isEmpty())
                Q_EMIT lastClientGone();
        });
    }
    return m_registered;
}

bool TarnwickAutomation::callerAllowed()
{
    if (!calledFromDBus())
        return false;
    const QString sender = message().service();
    // Only the user who runs the program drives it.
    QDBusConnectionInterface* daemon = connection().interface();
    // Without a daemon interface the reply stays invalid, so the call is refused.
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
    return true;
}

void TarnwickAutomation::enqueue(Kind kind, const QString& text)
{
    // With a delayed reply, Qt does not answer when the slot returns; the stored message is
    // answered later through m_bus.
    setDelayedReply(true);
    m_queue.push_back({kind, text, message()});
    // The queue starts from the event loop after this slot has returned; extra scheduled runs
    // return at once while a request runs or when the queue is empty.
    if (!m_running)
        QTimer::singleShot(0, this, &TarnwickAutomation::runFront);
}

void TarnwickAutomation::Show()
{
    if (callerAllowed())
        enqueue(Kind::Show, QString());
}

int TarnwickAutomation::AddFile(const QString& file)
{
    if (callerAllowed())
        enqueue(Kind::AddFile, file);
    // This 0 is not what the caller receives: its answer comes later from finishFront, or it is an
    // error reply already sent.
    return 0;
}

int TarnwickAutomation::ConvertToPDF(const QString& files)
{
    if (!callerAllowed())
        return 0;
    QStringList relative;
    // Empty pieces between separators are skipped, and a single relative path refuses the whole
    // call before anything is queued.
    for (const QString& path : files.split(TarnwickBus::kConvertPathSeparator, Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(path))
            relative << path;
    }
    if (!relative.isEmpty()) {
        sendErrorReply(
            TarnwickBus::kRefusedError,
            tr("无法转换为 PDF：以下路径不是绝对路径。\n%1").arg(relative.join(QLatin1Char('\n'))));
        return 0;
    }
    enqueue(Kind::ConvertToPdf, files);
    return 0;
}

void TarnwickAutomation::runFront()
{
    if (m_running || m_queue.empty())
        return;
    if (m_queue.front().kind == Kind::ConvertToPdf) {
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        startConversion(std::move(request));
        return;
    }
    m_running = true;
    const Request& request = m_queue.front();
    // A done that arrives after this object is destroyed does nothing.
    auto done = [this, alive = QPointer<TarnwickAutomation>(this)](int result) {
        if (alive)
            finishFront(result);
    };
    if (request.kind == Kind::Show)
        m_handler.show(done);
    else
        m_handler.addFile(request.text, done);
}

void TarnwickAutomation::startConversion(Request request)
{
    // The calls behind it do not wait for the dialog.
    if (!m_queue.empty())
        QTimer::singleShot(0, this, &TarnwickAutomation::runFront);
    // A refused request gets its error reply right away, while the request behind the open dialog
    // keeps waiting.
    if (m_conversionOpen) {
        m_bus.send(request.message.createErrorReply(
            TarnwickBus::kRefusedError,
            tr("“将文件转换为 PDF 并添加到库”对话框已经打开。请先完成或关闭它，再转换其他文件。")));
        return;
    }
    m_conversionOpen = true;
    m_conversion = request.message;
    m_handler.convertToPdf(request.text.split(TarnwickBus::kConvertPathSeparator, Qt::SkipEmptyParts),
                           [this, alive = QPointer<TarnwickAutomation>(this)](int result) {
                               // Once the flag is cleared, a second done for the same dialog sends
                               // nothing.
                               if (!alive || !m_conversionOpen)
                                   return;
                               m_conversionOpen = false;
                               m_bus.send(m_conversion.createReply(result));
                               m_conversion = QDBusMessage();
                           });
}

void TarnwickAutomation::finishFront(int result)
{
    if (!m_running || m_queue.empty())
        return;
    // The front is copied before it is popped, because the reply is built from its message.
    const Request request = m_queue.front();
    m_queue.pop_front();
    m_running = false;
    if (request.kind == Kind::Show)
        m_bus.send(request.message.createReply());
    else
        m_bus.send(request.message.createReply(result));
    if (!m_queue.empty())
        QTimer::singleShot(0, this, &TarnwickAutomation::runFront);
}
