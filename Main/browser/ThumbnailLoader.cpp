/*
 * Makes thumbnails on a thread of its own from a queue of jobs. Request, on the user-interface
 * thread, puts the new jobs first under the mutex and wakes the thread. The thread takes the front
 * job with a snapshot of the generation, cell size, ratio and background, makes the image outside
 * the lock and emits thumbnailReady with that generation. WaitUntilIdle blocks until the queue is
 * empty and no job is in hand; the destructor stops the thread after its current job and joins it.
 */
#include "browser/ThumbnailLoader.h"

#include "browser/ThumbnailExtractor.h"

#include <QGuiApplication>
#include <QMutexLocker>
#include <QSet>

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent)
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("thumbnails"));
    m_thread->start();
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_jobs.clear();
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
}

void ThumbnailLoader::SetBackground(const QColor& colour)
{
    QMutexLocker lock(&m_mutex);
    m_background = colour;
}

void ThumbnailLoader::SetDevicePixelRatio(qreal ratio)
{
    QMutexLocker lock(&m_mutex);
    // A ratio of 0 or below is stored as 0, which makes Request follow the screens' ratio.
    m_fixedRatio = ratio > 0 ? ratio : 0;
}

void ThumbnailLoader::Request(quint64 generation, const QList<Job>& jobs)
{
    QList<int> dropped;
    // Read here, on the user-interface thread: the screens may change while the program runs.
    const qreal screens = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    {
        QMutexLocker lock(&m_mutex);
        m_ratio = m_fixedRatio > 0 ? m_fixedRatio : qMax(1.0, screens);
        if (generation != m_generation)
            m_jobs.clear();
        m_generation = generation;
        QSet<int> fresh;
        for (const Job& job : jobs)
            fresh.insert(job.idFile);
        // Example: a queue of C, A, B and a request for B, D in the same generation give B, D, C,
        // A; jobs beyond kQueueLimit are cut from the back and reported through jobsDropped.
        std::erase_if(m_jobs, [&](const Job& job) { return fresh.contains(job.idFile); });
        m_jobs.insert(m_jobs.begin(), jobs.begin(), jobs.end());
        while (int(m_jobs.size()) > kQueueLimit) {
            dropped << m_jobs.back().idFile;
            m_jobs.pop_back();
        }
        m_wake.wakeAll();
    }
    if (!dropped.isEmpty())
        Q_EMIT jobsDropped(generation, dropped);
}

void ThumbnailLoader::Cancel()
{
    QMutexLocker lock(&m_mutex);
    m_jobs.clear();
}

void ThumbnailLoader::WaitUntilIdle()
{
    QMutexLocker lock(&m_mutex);
    while (!m_jobs.empty() || m_busy)
        m_idle.wait(&m_mutex);
}

void ThumbnailLoader::run()
{
    // One extractor for the thread's life: it keeps its own PDF component instance.
    CThumbnailExtractor extractor;
    for (;;) {
        Job job;
        quint64 generation = 0;
        int cell = 0;
        qreal ratio = 1;
        QColor background;
        {
            QMutexLocker lock(&m_mutex);
            // Cleared at each pass, so WaitUntilIdle sees the previous job as done.
            m_busy = false;
            while (m_jobs.empty() && !m_stop) {
                m_idle.wakeAll();
                m_wake.wait(&m_mutex);
            }
            if (m_stop)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            generation = m_generation;
            cell = m_cell;
            ratio = m_ratio;
            background = m_background;
            m_busy = true;
        }
        // Made in device pixels, so that a HiDPI screen shows it sharp.
        const int pixels = qRound(cell * ratio);
        extractor.SetPath(job.path);
        extractor.SetSize(pixels, pixels);
        QImage image = extractor.ExtractThumbnail();
        if (!image.isNull()) {
            image = CThumbnailExtractor::FitToCell(image, pixels, background);
            image.setDevicePixelRatio(ratio);
        }
        Q_EMIT thumbnailReady(generation, job.idFile, image);
    }
    QMutexLocker lock(&m_mutex);
    m_busy = false;
    m_idle.wakeAll();
}
