#pragma once

#include "AutomationHandler.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>

class QDBusServiceWatcher;

// The automation object "Tarnwick.Application" at /Tarnwick/Application: Show, AddFile and
// ConvertToPDF for other programs (the file-manager menu first of all). Calls are answered with
// delayed replies, one request at a time in their order of arrival; a call from another user is
// refused. The object watches its callers and tells when the last of them has left the bus.
class CTarnwickAutomation : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Tarnwick.Application")

public:
    // The handler is borrowed and must outlive the object.
    explicit CTarnwickAutomation(IAutomationHandler& handler, QObject* parent = nullptr);
    ~CTarnwickAutomation() override;

    // Exports the object on the connection (the well-known name is owned by the program's single
    // instance). False when the path is taken.
    bool registerOn(const QDBusConnection& bus);

    int pendingCount() const { return int(m_queue.size()); }
    int clientCount() const { return int(m_clients.size()); }

public Q_SLOTS:
    Q_SCRIPTABLE void Show();
    Q_SCRIPTABLE int AddFile(const QString& file);
    Q_SCRIPTABLE int ConvertToPDF(const QString& files);

Q_SIGNALS:
    // Every caller that ever called has left the bus.
    void lastClientGone();

private:
    enum class Kind
    {
        Show,
        AddFile,
        ConvertToPdf
    };
    struct Request
    {
        Kind kind;
        QString text;
        QDBusMessage message;
    };

    bool accept(Kind kind, const QString& text);
    void runFront();
    void finishFront(int result);

    IAutomationHandler& m_handler;
    QDBusConnection m_bus;
    bool m_registered = false;
    std::deque<Request> m_queue;
    bool m_running = false;
    QSet<QString> m_clients;
    QDBusServiceWatcher* m_watcher = nullptr;
};
