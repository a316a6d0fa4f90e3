#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

// Ends the program the way the user does when the session ends under it: on SIGTERM (a logout,
// a service manager, a task manager) and when the session bus it had goes away, the handler runs
// once on the user-interface thread.
class TerminationWatch : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatch(std::function<void()> handler, QObject* parent = nullptr);
    ~TerminationWatch() override;

private:
    void fire();

    std::function<void()> m_handler;
    bool m_fired = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_busCheck;
};
