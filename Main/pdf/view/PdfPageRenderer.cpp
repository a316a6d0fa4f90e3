/*
 * Runs a worker thread that renders the newest requested page part with a PDF component instance
 * of its own. Request, Suspend and Resume only record state under the mutex and wake the worker.
 * work takes one request at a time and keeps the file open across requests for the same path and
 * generation. It emits a tile only when no newer request arrived meanwhile. Comparing m_calls with
 * m_seenCalls lets Idle tell that the worker has looked at every call.
 */
#include "pdf/view/PdfPageRenderer.h"

#include "pdf/binding/PdfLibraryDispatch.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>

PdfPageRenderer::PdfPageRenderer(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<PdfTile>();
    m_worker.Start(QStringLiteral("PdfPageRenderer"), [this] { work(); });
}

PdfPageRenderer::~PdfPageRenderer()
{
    m_worker.Stop({});
}

void PdfPageRenderer::Request(const PdfTileRequest& request)
{
    QMutexLocker lock(&m_mutex);
    // A request still waiting to start is replaced here, so it counts as dropped.
    if (m_pending)
        ++m_dropped;
    ++m_calls;
    m_pending = request;
    m_newest = request.serial;
    m_worker.Wake();
}

void PdfPageRenderer::Suspend()
{
    QMutexLocker lock(&m_mutex);
    m_suspended = true;
    // The worker does the closing, since only it holds the component and its handle.
    m_closeFile = true;
    ++m_calls;
    m_worker.Wake();
}

void PdfPageRenderer::Resume()
{
    QMutexLocker lock(&m_mutex);
    m_suspended = false;
    ++m_calls;
    m_worker.Wake();
}

int PdfPageRenderer::DroppedRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

bool PdfPageRenderer::Idle() const
{
    QMutexLocker lock(&m_mutex);
    // Waiting alone is not enough: a call made after the worker last woke may not have been looked
    // at yet.
    return m_waiting && m_seenCalls == m_calls;
}

qint64 PdfPageRenderer::SidePixels(double points, int dpi)
{
    // For example, 612 points at 96 dpi give 816.0, and the ceiling is 816. Taking 0.001 off keeps
    // a value a hair above a whole number from gaining a pixel.
    return qint64(std::ceil(points * dpi / 72.0 - 0.001));
}

int PdfPageRenderer::BoundedDpi(double width, double height, int dpi, qint64 maxPixels)
{
    const double pixels = width * height * dpi * dpi / (72.0 * 72.0);
    // Pixels grow with dpi squared, so dpi shrinks by the square root of the ratio. The floor
    // keeps the result within the limit, and it is never below 1.
    if (pixels > double(maxPixels))
        dpi = std::max(1, int(std::floor(dpi * std::sqrt(double(maxPixels) / pixels))));
    return dpi;
}

QImage PdfPageRenderer::RenderPart(CPdfLibraryDispatch& pdf, int handle, int pageRef, int dpi,
                                   const QRect& rect)
{
    if (rect.isEmpty())
        return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    // Shifting the painter lets the component paint the whole page while only rect's pixels land
    // in the image.
    painter.translate(-rect.x(), -rect.y());
    if (!pdf.DARenderPageToDC(handle, pageRef, dpi, &painter))
        return {};
    return image;
}

void PdfPageRenderer::work()
{
    // Made on this thread, so that only it ever calls the component, and at the first request, not
    // when the thread starts: a component registered after the renderer was made is still found.
    std::unique_ptr<CPdfLibraryDispatch> pdf;
    QString openPath;
    int openGeneration = 0;
    int handle = 0;
    auto close = [&] {
        if (handle)
            pdf->DACloseFile(handle);
        handle = 0;
    };
    for (;;) {
        QMutexLocker lock(&m_mutex);
        const bool goOn = m_worker.WaitForWork([this] {
            m_seenCalls = m_calls;
            m_waiting = !(m_closeFile || (m_pending && !m_suspended));
            return !m_waiting;
        });
        if (!goOn)
            break;
        if (m_closeFile) {
            m_closeFile = false;
            lock.unlock();
            close();
            continue;
        }
        const PdfTileRequest request = *m_pending;
        m_pending.reset();
        lock.unlock();

        if (!handle || request.path != openPath || request.generation != openGeneration) {
            close();
            if (!pdf)
                pdf = std::make_unique<CPdfLibraryDispatch>();
            handle = pdf->DAOpenFile(request.path, QString());
            openPath = request.path;
            openGeneration = request.generation;
        }
        PdfTile tile{request, {}};
        if (handle)
            tile.image = RenderPart(*pdf, handle, request.pageRef, request.dpi, request.rect);

        lock.relock();
        const bool overtaken = m_newest != request.serial;
        if (overtaken)
            ++m_dropped;
        lock.unlock();
        if (!overtaken)
            Q_EMIT rendered(tile);
    }
    close();
}
