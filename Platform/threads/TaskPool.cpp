#include "Platform/threads/TaskPool.h"

#include <QThread>

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

TaskPool::TaskPool(int maxThreads, Priority priority, IdleThreads idle) : m_priority(priority)
{
    m_pool.setMaxThreadCount(maxThreads);
    if (idle == IdleThreads::Kept)
        m_pool.setExpiryTimeout(-1);
}

void TaskPool::start(std::function<void()> task)
{
    m_pool.start([this, task = std::move(task)] {
        enterTask();
        task();
    });
}

void TaskPool::enterTask() const
{
    if (m_priority == Priority::Inherit)
        return;
    // A pool's threads are its own, so the thread keeps what its first task set. A task that a
    // future's wait takes over runs on the waiting thread, which keeps its own.
    thread_local bool lowered = false;
    if (lowered || !m_pool.contains(QThread::currentThread()))
        return;
    lowered = true;
    constexpr int kBelowWindow = 1;
    // A nice value holds for one thread.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, current + kBelowWindow);
}
