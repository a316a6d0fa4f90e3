/*
 * Makes thumbnails for the file list on a worker thread. Request, on the user-interface thread,
 * puts the new jobs before those waiting, trims the queue to kQueueLimit and wakes the worker. run
 * takes the front job, copies the cell size, ratio and background under m_mutex, makes the picture
 * outside it and emits thumbnailReady with the generation current when the job was taken.
 */
#include "browser/filelist/ThumbnailLoader.h"

#include "browser/filelist/ThumbnailExtractor.h"

#include <QGuiApplication>
#include <QMutexLocker>
#include <QSet>

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent)
{
    m_worker.Start(QStringLiteral("thumbnails"), [this] { run(); });
}

ThumbnailLoader::~ThumbnailLoader()
{
    m_worker.Stop([this] { m_jobs.clear(); });
}

void ThumbnailLoader::SetBackground(const QColor& colour)
{
    QMutexLocker lock(&m_mutex);
    m_background = colour;
}

void ThumbnailLoader::SetDevicePixelRatio(qreal ratio)
{
    QMutexLocker lock(&m_mutex);
    // A ratio of 0 or below means the screens' ratio is followed.
    m_fixedRatio = ratio > 0 ? ratio : 0;
}

void ThumbnailLoader::Request(quint64 generation, const QList<Job>& jobs)
{
    QList<int> dropped;
    // Read here, on the user-interface thread: the screens may change while the program runs.
    const qreal screens = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    {
        QMutexLocker lock(&m_mutex);
        // Recomputed at each request; jobs taken after it use the new ratio.
        m_ratio = m_fixedRatio > 0 ? m_fixedRatio : qMax(1.0, screens);
        if (generation != m_generation)
            m_jobs.clear();
        m_generation = generation;
        QSet<int> fresh;
        for (const Job& job : jobs)
            fresh.insert(job.idFile);
        // Jobs asked for again leave their old place and come to the front in the new order:
        // waiting A, B, C with request C, D give C, D, A, B.
        std::erase_if(m_jobs, [&](const Job& job) { return fresh.contains(job.idFile); });
        m_jobs.insert(m_jobs.begin(), jobs.begin(), jobs.end());
        // Trimmed from the back, so the oldest waiting jobs go first; they are reported after the
        // lock is released.
        while (int(m_jobs.size()) > kQueueLimit) {
            dropped << m_jobs.back().idFile;
            m_jobs.pop_back();
        }
        m_worker.Wake();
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
    m_worker.WaitUntilIdle([this] { return !m_jobs.empty(); });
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
            if (!m_worker.WaitForWork([this] { return !m_jobs.empty(); }))
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            generation = m_generation;
            cell = m_cell;
            ratio = m_ratio;
            background = m_background;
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
        // Sent for null pictures too, so the list can fall back to the file's icon.
        Q_EMIT thumbnailReady(generation, job.idFile, image);
    }
}
