#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A dbus-daemon of the test's own, so that tests which own well-known names run in parallel
// with everything else; connections made through it are closed when it goes. It starts programs
// only from the activation files in serviceFolder, none without one: never one that the machine
// or the user's data folder registers.
class PrivateBus
{
public:
    explicit PrivateBus(const QString& serviceFolder = QString());
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to this bus under its own connection name.
    QDBusConnection connect(const QString& connectionName);
    // Takes a well-known name for a connection; true when it got it.
    static bool own(const QDBusConnection& connection, const QString& name);
    // Ends the daemon, as when the session ends.
    void stop();

private:
    QTemporaryDir m_configFolder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Runs the event loop until done() holds or timeoutMs passed; the final value of done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
