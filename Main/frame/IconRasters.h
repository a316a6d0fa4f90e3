#pragma once

#include "Platform/threads/WorkerThread.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWaitCondition>

#include <utility>

// Images of SVG files at given pixel sizes, drawn once and kept for every thread. The icons of the
// window's first screen are drawn on a worker while the window is built, instead of being parsed
// and drawn one by one in its first painting.
class IconRasters
{
public:
    static IconRasters& shared();

    using Rendering = std::pair<QString, QSize>; // file, pixel size

    // Draws these on the worker thread, after those queued before, in this order; those drawn or
    // queued already are skipped.
    void prepare(const QList<Rendering>& renderings);
    // The file at this size, its aspect kept: as prepared, once the worker has drawn it, else drawn
    // now. Null for a file that is not an SVG image.
    QImage image(const QString& path, const QSize& size);

    static QImage render(const QString& path, const QSize& size);

private:
    static QString keyOf(const QString& path, const QSize& size);
    void drawQueued();

    QMutex m_mutex;
    QWaitCondition m_drawn;
    QHash<QString, QImage> m_images;
    QSet<QString> m_pending;
    QList<Rendering> m_queue;
    bool m_started = false;
    WorkerThread m_worker{m_mutex};
};
