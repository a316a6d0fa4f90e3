#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>
#include <utility>

// Threads for tasks that run side by side (or in turn, with one thread): a QThreadPool whose
// thread count and priority are set here, where every pool of the programs sets them. Destroying
// the pool waits for its tasks.
class TaskPool
{
public:
    enum class Priority
    {
        Inherit,
        // A little below the window's thread (one nice step): Qt's priorities change nothing under
        // the normal policy, and its idle class would leave the tasks waiting behind every other
        // process on a busy machine.
        BelowWindow,
    };
    enum class IdleThreads
    {
        Expire, // after Qt's 30 s
        Kept,   // for the pool's life: its tasks keep one thread's state (a connection, a nice value)
    };

    explicit TaskPool(int maxThreads, Priority priority = Priority::Inherit,
                      IdleThreads idle = IdleThreads::Expire);
    ~TaskPool() { waitForDone(); }
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void setMaxThreads(int count) { m_pool.setMaxThreadCount(count); }

    // Runs task on a thread of the pool; its result comes through the future.
    template <class Task> QFuture<std::invoke_result_t<Task>> run(Task task)
    {
        return QtConcurrent::run(&m_pool, [this, task = std::move(task)]() mutable {
            enterTask();
            return task();
        });
    }
    // Runs task with the promise of the future it hands out (results reported one by one, a
    // cancel seen by the task).
    template <class Result> QFuture<Result> runWithPromise(std::function<void(QPromise<Result>&)> task)
    {
        return QtConcurrent::run(&m_pool, [this, task = std::move(task)](QPromise<Result>& promise) {
            enterTask();
            task(promise);
        });
    }
    // Runs task on a thread of the pool, with no future.
    void start(std::function<void()> task);

    // Drops the tasks not started yet.
    void clear() { m_pool.clear(); }
    void waitForDone() { m_pool.waitForDone(); }

private:
    // Gives the thread the pool's priority, once per thread.
    void enterTask() const;

    QThreadPool m_pool;
    const Priority m_priority;
};
