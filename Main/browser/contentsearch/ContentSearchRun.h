#pragma once

#include "store/tables/ContentSearchFiles.h"

#include "Platform/threads/TaskPool.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class ContentTextCache;
class IStoreHost;
class IStoreProgress;

// One content search over a list of files: the page texts are read on worker threads, each with
// its own PDF component instance, while the user-interface thread shows the progress window
// ("搜索中...") and takes its Cancel. Results come back through finished().
class ContentSearchRun : public QObject
{
    Q_OBJECT
public:
    using Candidate = ContentSearchFiles::Candidate;

    ContentSearchRun(IStoreHost& host, ContentTextCache& cache, QObject* parent = nullptr);
    // Stops the workers and waits for them; finished() is not emitted then.
    ~ContentSearchRun() override;

    // Searches the files for the text (cut and made comparable as ContentSearchText::SearchKey
    // does). False, and nothing happens, while a search runs or when the text is empty.
    bool Start(std::vector<Candidate> files, const QString& text);
    // As the progress window's Cancel: the files being read are left, the others not started.
    void Cancel();
    bool IsRunning() const { return m_running; }

    // Worker threads of the next search; 0 (the default) takes one per processor.
    void SetWorkerCount(int count) { m_workerCount = count; }
    // How often the progress window is updated and asked for Cancel.
    void SetPollInterval(int milliseconds) { m_poll.setInterval(milliseconds); }

Q_SIGNALS:
    // The ids of the files whose pages hold the text, in the order of the files given; after a
    // Cancel, those among the files searched until then.
    void finished(const QList<int>& matches, bool cancelled);

private:
    struct Shared;
    void work(Shared& shared);
    void poll();
    void workersDone();
    void finish();

    IStoreHost& m_host;
    ContentTextCache& m_cache;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<IStoreProgress> m_progress;
    TaskPool m_pool{1};
    QList<QFuture<void>> m_workers;
    QTimer m_poll;
    int m_workerCount = 0;
    bool m_running = false;
    bool m_polling = false;
    bool m_finishPending = false;
};
