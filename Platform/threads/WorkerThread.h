#pragma once

#include "Platform/threads/JoinableThread.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>

// The thread of a worker that serves jobs queued under its owner's mutex: it sleeps while there
// is no job, tells those waiting for it when it rests, and is stopped and joined by Stop.
class WorkerThread
{
public:
    explicit WorkerThread(QMutex& mutex) : m_mutex(mutex) {}
    ~WorkerThread() { Stop({}); }

    void Start(const QString& name, std::function<void()> loop);
    // With the mutex held, in the loop: rests until hasWork or Stop. True when there is work (the
    // worker is busy until it next waits), false when it is to stop.
    bool WaitForWork(const std::function<bool()>& hasWork);
    // With the mutex held: a job was queued.
    void Wake() { m_wake.wakeAll(); }
    // Blocks until hasWork is false and the worker rests.
    void WaitUntilIdle(const std::function<bool()>& hasWork);
    // Drops the jobs (dropJobs runs with the mutex held), stops the loop and joins it.
    void Stop(const std::function<void()>& dropJobs);

private:
    QMutex& m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    bool m_stop = false;
    bool m_busy = false;
    JoinableThread m_thread;
};
