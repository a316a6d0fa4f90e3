#pragma once

#include "Platform/threads/WorkerThread.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>

// The worker of the thumbnails view: it makes pictures only, never touches the document or the
// list, and hands each picture back by the file's id with a queued signal. A newer request
// replaces the pictures still waiting, so a fast scroll never builds a backlog.
class ThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    struct Job
    {
        int idFile = 0;
        QString path;
    };

    explicit ThumbnailLoader(QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The cell's side in device-independent pixels; pictures are made at the device pixel ratio.
    void SetCellSize(int cell) { m_cell = cell; }
    void SetBackground(const QColor& colour);
    // 0 (the default) follows the application's screens, read at each request.
    void SetDevicePixelRatio(qreal ratio);

    // Waiting jobs beyond this are dropped, the oldest first.
    static constexpr int kQueueLimit = 400;

    // Puts the jobs before the waiting ones (a newer generation drops those first); results carry
    // the generation. Jobs pushed beyond the queue's limit are reported by jobsDropped.
    void Request(quint64 generation, const QList<Job>& jobs);
    // Drops every waiting job; a picture being made is still delivered (and ignored by a caller
    // that moved to a newer generation).
    void Cancel();
    // Blocks until the queue is empty and the worker waits; used by tests and the benchmark.
    void WaitUntilIdle();

Q_SIGNALS:
    // image is null when the file has no picture (the list shows its icon instead); otherwise it
    // is the cell at the device pixel ratio, with that ratio set.
    void thumbnailReady(quint64 generation, int idFile, const QImage& image);
    // Jobs that left the queue unmade; they are asked for again when still needed.
    void jobsDropped(quint64 generation, const QList<int>& idFiles);

private:
    void run();

    mutable QMutex m_mutex;
    WorkerThread m_worker{m_mutex};
    std::deque<Job> m_jobs;
    quint64 m_generation = 0;
    int m_cell = 100;
    qreal m_fixedRatio = 0;
    qreal m_ratio = 1;
    QColor m_background = Qt::white;
};
