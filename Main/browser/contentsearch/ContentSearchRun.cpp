/*
 * Searches the text of a list of files on several pool threads and reports the matching file ids
 * in list order. Start fills a shared block, and each worker claims the next index from an atomic
 * counter and writes that file's answer. Meanwhile a 50 ms timer on the object's thread moves the
 * progress display and checks for a cancel. The last worker to end queues workersDone, and finish
 * waits for all workers, gathers the answers and emits finished. Start refuses while a run is
 * going.
 */
#include "browser/contentsearch/ContentSearchRun.h"

#include "browser/contentsearch/ContentSearchText.h"
#include "browser/contentsearch/ContentTextCache.h"

#include "pdf/binding/PdfLibraryDispatch.h"
#include "store/host/StoreHost.h"

#include <QCoreApplication>
#include <QThread>

struct ContentSearchRun::Shared
{
    std::vector<Candidate> files;
    QString key;
    ContentTextCache* cache = nullptr;
    // Per file: -1 not searched (or left by a Cancel), 0 not found, 1 found. Each is written by the
    // one worker that took the file and read once every worker has ended.
    std::vector<signed char> answers;
    // next hands each index to exactly one worker; searched and lastSearched only feed the
    // progress display.
    std::atomic<int> next{0};
    std::atomic<int> searched{0};
    std::atomic<int> lastSearched{-1};
    std::atomic<int> workersLeft{0};
    std::atomic<bool> stop{false};
};

ContentSearchRun::ContentSearchRun(IStoreHost& host, ContentTextCache& cache, QObject* parent)
    : QObject(parent), m_host(host), m_cache(cache)
{
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &ContentSearchRun::poll);
}

ContentSearchRun::~ContentSearchRun()
{
    // Stopping the workers and then waiting for them means no worker, each of which holds this
    // pointer, runs after the object is gone.
    if (m_shared)
        m_shared->stop = true;
    for (QFuture<void>& worker : m_workers)
        worker.waitForFinished();
    m_pool.waitForDone();
}

bool ContentSearchRun::Start(std::vector<Candidate> files, const QString& text)
{
    const QString key = ContentSearchText::SearchKey(text);
    if (m_running || key.isEmpty())
        return false;
    m_running = true;
    m_finishPending = false;
    m_workers.clear();
    m_shared = std::make_shared<Shared>();
    Shared& shared = *m_shared;
    shared.files = std::move(files);
    shared.key = key;
    shared.cache = &m_cache;
    shared.answers.assign(shared.files.size(), -1);

    m_progress = m_host.beginProgress(QCoreApplication::translate("ContentSearch", "搜索中..."),
                                      int(shared.files.size()));
    const int processors = qMax(1, QThread::idealThreadCount());
    // Example: 8 processors and 3 files give 3 workers; a positive m_workerCount replaces the
    // processor count.
    const int workers =
        int(qMin<size_t>(size_t(m_workerCount > 0 ? m_workerCount : processors), shared.files.size()));
    if (workers == 0) {
        // With no files, finished is still emitted, queued to run after Start has returned true.
        QMetaObject::invokeMethod(this, &ContentSearchRun::workersDone, Qt::QueuedConnection);
        return true;
    }
    m_pool.setMaxThreads(workers);
    shared.workersLeft = workers;
    // The destructor waits for the workers, so they may tell this object when they end.
    const std::shared_ptr<Shared> held = m_shared;
    for (int i = 0; i < workers; ++i)
        m_workers << m_pool.run([this, held] { work(*held); });
    m_poll.start();
    return true;
}

void ContentSearchRun::work(Shared& shared)
{
    // A component instance belongs to the thread that made it.
    CPdfLibraryDispatch pdf;
    const int count = int(shared.files.size());
    while (!shared.stop.load(std::memory_order_relaxed)) {
        const int index = shared.next.fetch_add(1);
        if (index >= count)
            break;
        const auto answer = ContentSearchText::SearchFileText(pdf, shared.files[size_t(index)].path,
                                                              shared.key, shared.cache, &shared.stop);
        // A stopped search leaves this file's answer at -1, so it does not count as found.
        if (answer == ContentSearchText::Answer::Stopped)
            break;
        shared.answers[size_t(index)] = answer == ContentSearchText::Answer::Found ? 1 : 0;
        shared.lastSearched.store(index, std::memory_order_relaxed);
        shared.searched.fetch_add(1, std::memory_order_release);
    }
    // fetch_sub returning 1 marks the last worker; the queued call runs workersDone on this
    // object's thread.
    if (shared.workersLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        QMetaObject::invokeMethod(this, &ContentSearchRun::workersDone, Qt::QueuedConnection);
}

void ContentSearchRun::Cancel()
{
    if (m_running && m_shared)
        m_shared->stop = true;
}

void ContentSearchRun::poll()
{
    if (!m_progress || m_polling)
        return;
    m_polling = true;
    const int last = m_shared->lastSearched.load(std::memory_order_relaxed);
    if (last >= 0)
        m_progress->setText(m_shared->files[size_t(last)].name);
    m_progress->setPos(m_shared->searched.load(std::memory_order_relaxed));
    // Another host's progress may run the events here; the workers may end meanwhile.
    const bool cancelled = m_progress->cancelled();
    m_polling = false;
    if (cancelled)
        Cancel();
    if (std::exchange(m_finishPending, false))
        finish();
}

void ContentSearchRun::workersDone()
{
    if (m_polling) {
        m_finishPending = true;
        return;
    }
    finish();
}

void ContentSearchRun::finish()
{
    // A finish after the run has already ended does nothing.
    if (!m_running)
        return;
    m_poll.stop();
    for (QFuture<void>& worker : m_workers)
        worker.waitForFinished();
    m_workers.clear();
    const std::shared_ptr<Shared> shared = std::move(m_shared);
    QList<int> matches;
    for (size_t i = 0; i < shared->files.size(); ++i) {
        if (shared->answers[i] == 1)
            matches << shared->files[i].idFile;
    }
    if (m_progress)
        m_progress->setPos(shared->searched.load(std::memory_order_acquire));
    m_progress.reset();
    m_running = false;
    // cancelled is true whenever stop was set, whether by Cancel or by the progress display.
    Q_EMIT finished(matches, shared->stop.load());
}
