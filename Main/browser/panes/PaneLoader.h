#pragma once

#include "Platform/threads/TaskPool.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class CLibraryDatabase;

// Runs a pane's statements on a thread of its own with its own read-only connection to the
// library, so that a large library never holds up the window. Only the newest job's results are
// delivered; destroying the loader stops the running statement and waits for it.
class PaneLoader : public QObject
{
    Q_OBJECT
public:
    PaneLoader(const QString& libraryPath, QObject* parent = nullptr);
    ~PaneLoader() override;

    // Runs job on the worker; each result it adds reaches apply on this object's thread while no
    // newer Start came, and finished follows the last one. Drops the results of every older job.
    template <class Result>
    void Start(std::function<void(CLibraryDatabase&, QPromise<Result>&)> job,
               std::function<void(const Result&)> apply, std::function<void()> finished = {})
    {
        cancelCurrent();
        auto* watcher = new QFutureWatcher<Result>(this);
        m_current = watcher;
        connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher, apply](int index) {
            if (m_current == watcher)
                apply(watcher->resultAt(index));
        });
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, finished] {
            const bool current = m_current == watcher;
            if (current)
                m_current = nullptr;
            watcher->deleteLater();
            if (current) {
                if (finished)
                    finished();
                Q_EMIT idle();
            }
        });
        std::shared_ptr<Connection> connection = m_connection;
        watcher->setFuture(m_pool.runWithPromise<Result>([connection, job](QPromise<Result>& promise) {
            if (promise.isCanceled())
                return;
            CLibraryDatabase* database = connection->open();
            if (database)
                job(*database, promise);
        }));
    }

    // A job is running or its results are still to be delivered.
    bool Busy() const { return m_current != nullptr; }

Q_SIGNALS:
    // The newest job's results were all delivered.
    void idle();

private:
    // The worker's connection, opened on the worker thread at its first job.
    class Connection
    {
    public:
        explicit Connection(QString path);
        ~Connection();
        CLibraryDatabase* open();
        void interrupt();

    private:
        QString m_path;
        std::mutex m_mutex;
        std::unique_ptr<CLibraryDatabase> m_database;
        bool m_failed = false;
    };

    void cancelCurrent();

    // One thread: the jobs of one pane run in order on one connection. The counts yield to the
    // window's own work, but only a little.
    TaskPool m_pool{1, TaskPool::Priority::BelowWindow, TaskPool::IdleThreads::Kept};
    std::shared_ptr<Connection> m_connection;
    QFutureWatcherBase* m_current = nullptr;
};
