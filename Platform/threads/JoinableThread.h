#pragma once

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

// A thread that runs one function and is joined when it goes, as a std::jthread is; its name shows
// in debuggers and in the system's thread list. Nothing asks it to stop: the function's own flag
// does that.
class JoinableThread
{
public:
    JoinableThread() = default;
    // Starts run on a thread of its own. When no thread can be made the object is not joinable
    // (where std::thread would throw), and the caller may run the function itself.
    JoinableThread(const QString& name, std::function<void()> run);
    ~JoinableThread() { join(); }
    JoinableThread(JoinableThread&& other) noexcept = default;
    // Joins this one's thread first.
    JoinableThread& operator=(JoinableThread&& other) noexcept;

    // Started and not joined yet.
    bool joinable() const { return m_thread != nullptr; }
    // Waits until the function has returned; at once when not joinable.
    void join();

private:
    std::unique_ptr<QThread> m_thread;
};
