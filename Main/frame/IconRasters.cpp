#include "frame/IconRasters.h"

#include <QPainter>
#include <QSvgRenderer>

#include <thread>

IconRasters& IconRasters::shared()
{
    // Never destroyed: a worker may still be drawing while the program ends.
    static auto* rasters = new IconRasters;
    return *rasters;
}

QString IconRasters::keyOf(const QString& path, const QSize& size)
{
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
    QList<Rendering> queued;
    {
        const std::lock_guard lock(m_mutex);
        for (const Rendering& rendering : renderings) {
            const QString key = keyOf(rendering.first, rendering.second);
            if (m_images.contains(key) || m_pending.contains(key))
                continue;
            m_pending.insert(key);
            queued.append(rendering);
        }
    }
    if (queued.isEmpty())
        return;
    std::thread([this, queued] {
        for (const Rendering& rendering : queued) {
            const QImage image = render(rendering.first, rendering.second);
            const std::lock_guard lock(m_mutex);
            const QString key = keyOf(rendering.first, rendering.second);
            m_images.insert(key, image);
            m_pending.remove(key);
            m_drawn.notify_all();
        }
    }).detach();
}

QImage IconRasters::image(const QString& path, const QSize& size)
{
    const QString key = keyOf(path, size);
    {
        std::unique_lock lock(m_mutex);
        m_drawn.wait(lock, [&] { return !m_pending.contains(key); });
        const auto found = m_images.constFind(key);
        if (found != m_images.constEnd())
            return *found;
    }
    const QImage image = render(path, size);
    const std::lock_guard lock(m_mutex);
    m_images.insert(key, image);
    return image;
}
