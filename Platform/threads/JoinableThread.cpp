#include "Platform/threads/JoinableThread.h"

#include <atomic>

namespace {

// QThread::wait learns of the thread's end inside Qt Core, out of sight of ThreadSanitizer when Qt
// is not built with it; the end is also told through an atomic that join reads, an order the tool
// sees.
class FunctionThread : public QThread
{
public:
    explicit FunctionThread(std::function<void()> function) : m_function(std::move(function)) {}

    void awaitEnd()
    {
        wait();
        m_ended.load(std::memory_order_acquire);
    }

protected:
    void run() override
    {
        m_function();
        m_ended.store(true, std::memory_order_release);
    }

private:
    std::function<void()> m_function;
    std::atomic<bool> m_ended{false};
};

} // namespace

JoinableThread::JoinableThread(const QString& name, std::function<void()> run)
    : m_thread(std::make_unique<FunctionThread>(std::move(run)))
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
    static_cast<FunctionThread*>(m_thread.get())->awaitEnd();
    m_thread.reset();
}
