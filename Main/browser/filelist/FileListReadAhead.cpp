/*
 * Reads pages of file-list rows ahead of need on a worker thread, so the window thread can take
 * them ready-made. Request, on the caller's side, replaces the wanted set and the job queue under
 * m_mutex and wakes the worker. run takes one job at a time, reads it outside the lock through its
 * own database, and stores the page only if the generation, stamp and wanted set still match, then
 * emits pageRead. Take hands each stored page out once, and may wait on m_landed for the page
 * being read. m_reading and m_landed tie Take to the worker.
 */
#include "browser/filelist/FileListReadAhead.h"

#include "store/schema/LibraryDatabase.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

FileListReadAhead::FileListReadAhead(const QString& libraryPath, QObject* parent)
    : QObject(parent), m_path(libraryPath)
{
    // The worker loop is started at once, so the first Request can wake it.
    m_worker.Start(QStringLiteral("file list pages"), [this] { run(); });
}

FileListReadAhead::~FileListReadAhead()
{
    // Waiting jobs are cleared as the worker stops, so no new page is started.
    m_worker.Stop([this] { m_jobs.clear(); });
}

// Called with m_mutex held by Request.
void FileListReadAhead::dropAll()
{
    m_jobs.clear();
    m_wanted.clear();
    m_ready.clear();
    // The page being read now belongs to the old list or state.
    m_reading = -1;
}

void FileListReadAhead::Request(quint64 generation, const FileListRows::DataStamp& stamp,
                                std::vector<Job> jobs)
{
    QMutexLocker lock(&m_mutex);
    // A new generation or stamp makes every held page and job useless.
    if (generation != m_generation || !stamp.Same(m_stamp)) {
        dropAll();
        m_generation = generation;
        m_stamp = stamp;
    }
    // Nothing read under a stamp taken inside a transaction could ever be taken.
    if (stamp.ownChanges < 0) {
        dropAll();
        return;
    }
    // The new list replaces the old one; an index given twice is queued once, e.g. indices 5, 6, 5
    // queue 5 and 6.
    m_wanted.clear();
    m_jobs.clear();
    for (Job& job : jobs) {
        if (!m_wanted.insert(job.index).second)
            continue;
        // A page already ready or being read stays wanted, so it is kept, but it is not queued
        // again.
        if (job.index != m_reading && !m_ready.contains(job.index))
            m_jobs.push_back(std::move(job));
    }
    // Ready pages left out of the new request are freed now.
    std::erase_if(m_ready, [this](const auto& page) { return !m_wanted.contains(page.first); });
    if (!m_jobs.empty())
        m_worker.Wake();
}

std::optional<std::vector<_CTFiles_Entry>>
FileListReadAhead::Take(quint64 generation, const FileListRows::DataStamp& stamp, int index, int waitMs)
{
    QMutexLocker lock(&m_mutex);
    if (generation != m_generation || !stamp.Same(m_stamp))
        return std::nullopt;
    // Only the page in hand is waited for; wait releases the mutex so the worker can store it, and
    // the loop ends when m_reading changes or the deadline passes.
    if (waitMs > 0 && index == m_reading) {
        const QDeadlineTimer deadline(waitMs);
        while (index == m_reading && m_landed.wait(&m_mutex, deadline)) {
        }
    }
    // Taking removes the page, so a second Take of the same index returns null.
    const auto found = m_ready.find(index);
    if (found == m_ready.end())
        return std::nullopt;
    std::vector<_CTFiles_Entry> entries = std::move(found->second);
    m_ready.erase(found);
    return entries;
}

void FileListReadAhead::WaitUntilIdle()
{
    m_worker.WaitUntilIdle([this] { return !m_jobs.empty(); });
}

int FileListReadAhead::PagesRead() const
{
    QMutexLocker lock(&m_mutex);
    return m_pagesRead;
}

int FileListReadAhead::PagesReady() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_ready.size());
}

void FileListReadAhead::run()
{
    // Opened here at the first job, and used by this thread alone.
    std::unique_ptr<CLibraryDatabase> database;
    // Once opening fails, database stays set and failed stays true, so the open is never retried
    // and every later job is dropped by hasWork.
    bool failed = false;
    for (;;) {
        Job job;
        quint64 generation = 0;
        FileListRows::DataStamp stamp;
        {
            QMutexLocker lock(&m_mutex);
            // Cleared at the top of each round too, which covers the round skipped by a failed
            // open, and Take's waiters are woken.
            m_reading = -1;
            m_landed.wakeAll();
            // A library that cannot be opened drops every job.
            const auto hasWork = [&] {
                if (failed)
                    m_jobs.clear();
                return !m_jobs.empty();
            };
            if (!m_worker.WaitForWork(hasWork))
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // The generation and stamp are taken with the job, to be compared with the current
            // ones after the read.
            generation = m_generation;
            stamp = m_stamp;
            m_reading = job.index;
        }
        if (!database) {
            database = std::make_unique<CLibraryDatabase>();
            failed = !database->OpenReader(m_path);
            if (failed)
                continue;
        }
        // Read outside the lock, so Request and Take are not held up by the database.
        std::optional<std::vector<_CTFiles_Entry>> entries = FileListRows::ReadPage(*database, job.ids);
        bool kept = false;
        {
            QMutexLocker lock(&m_mutex);
            // Counted whether the page is kept, thrown away or failed to read.
            ++m_pagesRead;
            // A page read for a list or a database state that has moved on is thrown away.
            kept =
                entries && generation == m_generation && stamp.Same(m_stamp) && m_wanted.contains(job.index);
            if (kept)
                m_ready[job.index] = std::move(*entries);
            // Request may already have reset m_reading; it is cleared only if it still names this
            // page.
            if (m_reading == job.index)
                m_reading = -1;
            m_landed.wakeAll();
        }
        // Emitted outside the lock, carrying the generation the page was read for.
        if (kept)
            Q_EMIT pageRead(generation, job.index);
    }
}
