/*
 * Starts a private dbus-daemon from a configuration written into a temporary folder, reads the
 * address the daemon prints, and hands out named connections to it. The address is the shared
 * state: it is empty until the daemon prints one, stop clears it again, and isRunning reads it.
 * stop, which the destructor also runs, closes the recorded connections before it ends the daemon.
 * WaitFor runs the event loop for tests that wait on the bus.
 */
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtCore/qtestsupport_core.h>

PrivateBus::PrivateBus(const QString& serviceFolder)
{
    // A session bus as the standard configuration makes it, without its service folders.
    QString config =
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <keep_umask/>\n"
                       "  <listen>unix:tmpdir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "  <limit name=\"service_start_timeout\">120000</limit>\n"
                       "  <limit name=\"max_completed_connections\">100000</limit>\n"
                       "  <limit name=\"max_connections_per_user\">100000</limit>\n"
                       "  <limit name=\"max_names_per_connection\">50000</limit>\n"
                       "  <limit name=\"max_match_rules_per_connection\">50000</limit>\n"
                       "  <limit name=\"max_replies_per_connection\">50000</limit>\n")
            .arg(QDir::tempPath().toHtmlEscaped());
    // Only an explicit folder adds a servicedir. With an empty one the bus has no activation files
    // at all, so a start request fails, as the first half of the bus test expects.
    if (!serviceFolder.isEmpty())
        config += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(serviceFolder.toHtmlEscaped());
    config += QStringLiteral("</busconfig>\n");
    const QString configPath = m_configFolder.filePath(QStringLiteral("session.conf"));
    QFile file(configPath);
    // Any failure here leaves m_address empty, so isRunning reports false and no daemon is
    // started.
    if (!m_configFolder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
        return;
    file.close();
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon as the QProcess child, so stop can end it, and --print-address=1
    // writes the address to standard output, read below.
    m_daemon.setArguments({QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return;
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    // Output may come in pieces, so chunks are appended until a newline arrives or 5 s pass. If
    // nothing arrives, the address stays empty.
    while (!line.contains('\n') && clock.elapsed() < 5000) {
        m_daemon.waitForReadyRead(200);
        line += m_daemon.readAllStandardOutput();
    }
    m_address = QString::fromUtf8(line).trimmed();
}

PrivateBus::~PrivateBus()
{
    stop();
}

QDBusConnection PrivateBus::connect(const QString& connectionName)
{
    // The name is recorded so that stop can close this connection.
    m_connections.append(connectionName);
    return QDBusConnection::connectToBus(m_address, connectionName);
}

bool PrivateBus::own(const QDBusConnection& connection, const QString& name)
{
    // With DontQueueService the request does not wait behind a current owner, and
    // DontAllowReplacement keeps a later request from taking the name away.
    const auto reply = connection.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // An error reply and any result other than ServiceRegistered both give false.
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

void PrivateBus::stop()
{
    // The names are forgotten after closing, so a second stop, such as the destructor's after an
    // explicit one, closes nothing twice.
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
    // Asks the daemon to end, kills it after 3 s, then waits again so it is reaped. A daemon that
    // is not running is left alone.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
    m_address.clear();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    // Events are processed between checks of done().
    return QTest::qWaitFor(done, timeoutMs);
}
