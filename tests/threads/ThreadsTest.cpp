/*
 * Tests for JoinableThread and TaskPool. The JoinableThread test holds each worker on a semaphore
 * until it has checked what joining, replacing and moving do. The TaskPool tests count concurrent
 * tasks with atomics and read the running thread's nice value, to see how the pool's priority
 * setting reaches its threads and not the caller.
 */
#include "Platform/threads/JoinableThread.h"
#include "Platform/threads/TaskPool.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

TEST(JoinableThread, RunsNamedAndIsJoinedWhenItGoesOrIsReplaced)
{
    QSemaphore releaseFirst;
    QSemaphore releaseSecond;
    std::atomic<bool> firstEnded{false};
    std::atomic<bool> secondEnded{false};
    QString name;
    {
        JoinableThread thread(QStringLiteral("FirstWorker"), [&] {
            name = QThread::currentThread()->objectName();
            releaseFirst.acquire();
            firstEnded = true;
        });
        ASSERT_TRUE(thread.joinable());
        // Replacing the thread joins the first one before the second takes its place.
        releaseFirst.release();
        // The first worker was released just before, so the join inside this move-assignment can
        // finish; without that release this line would block.
        thread = JoinableThread(QStringLiteral("SecondWorker"), [&] {
            releaseSecond.acquire();
            secondEnded = true;
        });
        EXPECT_TRUE(firstEnded);
        EXPECT_EQ(name, QStringLiteral("FirstWorker"));
        EXPECT_TRUE(thread.joinable());
        releaseSecond.release();
    }
    // The second thread was destroyed at the end of the block, and secondEnded is true here only
    // because that destruction joined it.
    EXPECT_TRUE(secondEnded);

    JoinableThread joined(QStringLiteral("Joined"), [] {});
    joined.join();
    EXPECT_FALSE(joined.joinable());
    // Moving from an already joined thread hands over no running thread.
    JoinableThread moved(std::move(joined));
    EXPECT_FALSE(moved.joinable());
}

TEST(TaskPool, RunsNoMoreTasksAtOnceThanItsThreadsAndWaitsForThemWhenItGoes)
{
    constexpr int kThreads = 2;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    const auto task = [&] {
        // now counts this task as well. The compare-exchange loop raises most to now unless
        // another task already stored a larger value; each failed attempt reloads seen.
        const int now = ++running;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Yielding keeps the task running for a moment, so that tasks overlapping in time can be
        // seen.
        QThread::yieldCurrentThread();
        --running;
        ++done;
    };
    {
        TaskPool pool(kThreads);
        QFuture<int> answer = pool.run([] { return 42; });
        for (int i = 0; i < 20; ++i)
            pool.start(task);
        QFuture<int> counted = pool.runWithPromise<int>([](QPromise<int>& promise) {
            promise.addResult(1);
            promise.addResult(2);
        });
        EXPECT_EQ(answer.result(), 42);
        counted.waitForFinished();
        EXPECT_EQ(counted.results(), QList<int>({1, 2}));
    }
    // Both checks run after the pool's scope has ended, so they rely on its destruction waiting
    // for all 20 tasks.
    EXPECT_EQ(done, 20);
    EXPECT_LE(most, kThreads);
}

TEST(TaskPool, BelowWindowLowersItsThreadsButNotAWaiterThatRunsATaskItself)
{
    // getpriority with PRIO_PROCESS and a kernel thread id reads the nice value of that one thread
    // on Linux.
    const auto nice = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); };
    const int callers = nice();
    // With a single kept thread both tasks run on the same pool thread, so their values must
    // match.
    TaskPool pool(1, TaskPool::Priority::BelowWindow, TaskPool::IdleThreads::Kept);
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    QSemaphore done;
    pool.start([&] {
        first = nice();
        done.release();
    });
    pool.start([&] {
        second = nice();
        done.release();
    });
    done.acquire(2);
    // Nice values stop at 19, so a caller already at 19 expects 19, not 20.
    EXPECT_EQ(first, std::min(callers + 1, 19));
    EXPECT_EQ(second, first);
    // A future's wait may run a task not yet started on the waiting thread.
    for (int i = 0; i < 20; ++i)
        pool.run(nice).waitForFinished();
    // The twenty waits may have run their task on this thread; even so, its nice value must still
    // be the caller's own.
    EXPECT_EQ(nice(), callers);
}
