#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QLockFile>
#include <QObject>

#include <memory>

// Decides whether this process is the program's first instance: it owns the well-known name
// "Tarnwick.Application" on the session bus, or, without a session bus, the lock file named after
// the instance mutex in the data folder. The first instance serves the hand-over of later starts;
// a later start hands its command line over and ends.
class SingleInstance : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Tarnwick.Instance")

public:
    explicit SingleInstance(const QDBusConnection& bus, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process became the first instance.
    bool claim();
    bool usesBus() const { return m_usesBus; }

    // From a later start: tells the first instance, up to attempts times a second apart.
    // True when it answered.
    bool handOver(const QString& commandLine, int attempts = 3, int pauseMs = 1000);

public Q_SLOTS:
    // Called over the bus by a later start of the same program, by the same user.
    Q_SCRIPTABLE int COPYDATA_COMMAND_LINE(const QString& commandLine);

Q_SIGNALS:
    void activationRequested(const QString& commandLine);

private:
    bool senderIsThisProgram() const;

    QDBusConnection m_bus;
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
    bool m_usesBus = false;
    bool m_registered = false;
};
