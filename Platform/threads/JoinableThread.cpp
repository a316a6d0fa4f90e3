#include "Platform/threads/JoinableThread.h"

JoinableThread::JoinableThread(const QString& name, std::function<void()> run)
    : m_thread(QThread::create(std::move(run)))
{
    m_thread->setObjectName(name);
    m_thread->start();
    // Qt only warns when the thread cannot be made: it is then neither running nor finished.
    if (!m_thread->isRunning() && !m_thread->isFinished())
        m_thread.reset();
}

JoinableThread& JoinableThread::operator=(JoinableThread&& other) noexcept
{
    if (this != &other) {
        join();
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

void JoinableThread::join()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread.reset();
}
