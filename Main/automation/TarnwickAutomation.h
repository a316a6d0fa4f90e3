#pragma once

#include "automation/AutomationHandler.h"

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
// refused. ConvertToPDF is answered when its dialog has closed, and the other calls are served
// meanwhile; a second ConvertToPDF while the dialog is open, or one with a path that is not
// absolute, is refused with kRefusedError and a message for the user. The object watches its
// callers and tells when the last of them has left the bus. A D-Bus object takes the place of the
// COM automation proxy CTarnwickAutoProxy, so the class has a name of its own.
class TarnwickAutomation : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Tarnwick.Application")

public:
    // The handler is borrowed and must outlive the object.
    explicit TarnwickAutomation(IAutomationHandler& handler, QObject* parent = nullptr);
    ~TarnwickAutomation() override;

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

    bool callerAllowed();
    void enqueue(Kind kind, const QString& text);
    void runFront();
    void startConversion(Request request);
    void finishFront(int result);

    IAutomationHandler& m_handler;
    QDBusConnection m_bus;
    bool m_registered = false;
    std::deque<Request> m_queue;
    bool m_running = false;
    // The ConvertToPDF whose dialog is open; its reply waits for the dialog.
    QDBusMessage m_conversion;
    bool m_conversionOpen = false;
    QSet<QString> m_clients;
    QDBusServiceWatcher* m_watcher = nullptr;
};
