/*
 * Implements the worker's rest and wake cycle on the owner's mutex. The loop calls WaitForWork
 * with that mutex held, producers call Wake after queueing, and Stop sets m_stop under the same
 * mutex so the loop sees it at its next check.
 */
#include "Platform/threads/WorkerThread.h"

#include <QMutexLocker>

void WorkerThread::Start(const QString& name, std::function<void()> loop)
{
    m_thread = JoinableThread(name, std::move(loop));
}

bool WorkerThread::WaitForWork(const std::function<bool()>& hasWork)
{
    m_busy = false;
    while (!m_stop && !hasWork()) {
        // Waking m_idle before each sleep lets WaitUntilIdle check again once the worker rests
        // with nothing queued.
        m_idle.wakeAll();
        m_wake.wait(&m_mutex);
    }
    if (m_stop) {
        m_idle.wakeAll();
        return false;
    }
    m_busy = true;
    return true;
}

void WorkerThread::WaitUntilIdle(const std::function<bool()>& hasWork)
{
    QMutexLocker lock(&m_mutex);
    while (m_busy || hasWork())
        m_idle.wait(&m_mutex);
}

void WorkerThread::Stop(const std::function<void()>& dropJobs)
{
    if (!m_thread.joinable())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        if (dropJobs)
            dropJobs();
        m_wake.wakeAll();
    }
    // Joined only after the lock is released, because the woken loop must take the mutex back to
    // leave its wait.
    m_thread.join();
}
