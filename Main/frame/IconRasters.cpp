/*
 * Caches SVG files drawn at given pixel sizes, keyed by path and size, for use from any thread.
 * prepare queues renderings and starts the worker on its first real use. drawQueued, running on
 * the worker, draws the queued renderings one at a time and moves each key from pending to the
 * image cache. image waits while its key is pending, returns a cached image, or draws on the
 * calling thread and caches the result. One mutex guards all this state and is also the mutex the
 * worker waits on.
 */
#include "frame/IconRasters.h"

#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>

IconRasters& IconRasters::shared()
{
    // Never destroyed: its worker may still be drawing while the program ends, and waits for more
    // until then.
    static auto* rasters = new IconRasters;
    return *rasters;
}

QString IconRasters::keyOf(const QString& path, const QSize& size)
{
    // For example, "a.svg" at 16x16 gives "a.svg|16x16".
    return QStringLiteral("%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
}

QImage IconRasters::render(const QString& path, const QSize& size)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    // As Qt's own SVG icons are drawn: the image's size fitted into the one asked for.
    QSize fitted = renderer.defaultSize();
    if (!fitted.isNull())
        fitted.scale(size, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return QImage();
    QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

void IconRasters::prepare(const QList<Rendering>& renderings)
{
    QMutexLocker lock(&m_mutex);
    bool queued = false;
    for (const Rendering& rendering : renderings) {
        const QString key = keyOf(rendering.first, rendering.second);
        if (m_images.contains(key) || m_pending.contains(key))
            continue;
        m_pending.insert(key);
        m_queue.append(rendering);
        queued = true;
    }
    if (!queued)
        return;
    // The worker is started only by the first prepare that queues something; later calls just wake
    // it.
    if (!std::exchange(m_started, true))
        m_worker.Start(QStringLiteral("IconRasters"), [this] { drawQueued(); });
    m_worker.Wake();
}

void IconRasters::drawQueued()
{
    QMutexLocker lock(&m_mutex);
    while (m_worker.WaitForWork([this] { return !m_queue.isEmpty(); })) {
        const Rendering rendering = m_queue.takeFirst();
        // The lock is released while drawing so other callers are not blocked. The key stays
        // pending meanwhile, so image waits for it instead of drawing it again.
        lock.unlock();
        const QImage image = render(rendering.first, rendering.second);
        lock.relock();
        const QString key = keyOf(rendering.first, rendering.second);
        m_images.insert(key, image);
        m_pending.remove(key);
        // Every waiter is woken, and each one rechecks whether its own key is still pending.
        m_drawn.wakeAll();
    }
}

QImage IconRasters::image(const QString& path, const QSize& size)
{
    const QString key = keyOf(path, size);
    {
        QMutexLocker lock(&m_mutex);
        // This is a loop because a wake-up may be for another key.
        while (m_pending.contains(key))
            m_drawn.wait(&m_mutex);
        const auto found = m_images.constFind(key);
        if (found != m_images.constEnd())
            return *found;
    }
    const QImage image = render(path, size);
    QMutexLocker lock(&m_mutex);
    // A null image for a file that is not an SVG is cached too, so that file is not parsed again.
    m_images.insert(key, image);
    return image;
}
