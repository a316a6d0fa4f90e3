#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>

#include "Platform/threads/WorkerThread.h"

#include <QMutex>

#include <optional>

class CPdfLibraryDispatch;

// A part of a page to render: rect is in the pixels of the whole page at dpi, from its top-left
// corner. A new generation of the same path means the file changed and must be opened again.
struct PdfTileRequest
{
    quint64 serial = 0;
    QString path;
    int generation = 0;
    int pageRef = 0;
    int dpi = 0;
    QRect rect;
};

// The answer to a request: the part, white where nothing was painted; a null image when the file
// or page could not be rendered.
struct PdfTile
{
    PdfTileRequest request;
    QImage image;
};
Q_DECLARE_METATYPE(PdfTile)

// Renders parts of pages on a thread of its own with a PDF component instance of its own, made,
// used and destroyed on that thread; the file is opened there read-only, so the window's instance
// keeps every edit and save. Only the newest request counts: one not started yet is replaced by
// the next, and a render overtaken while it ran is not handed back.
class PdfPageRenderer : public QObject
{
    Q_OBJECT

public:
    explicit PdfPageRenderer(QObject* parent = nullptr);
    // Waits for the render in progress, if any.
    ~PdfPageRenderer() override;

    void Request(const PdfTileRequest& request);
    // Closes the worker's copy and starts nothing until Resume, while the file is rewritten.
    void Suspend();
    void Resume();
    // Requests replaced before they started or overtaken while they ran.
    int DroppedRequests() const;
    // The worker waits, having seen every call so far and found nothing it may start.
    bool Idle() const;

    // The part rect of the page at dpi, painted by pdf as the window would paint the whole page.
    static QImage RenderPart(CPdfLibraryDispatch& pdf, int handle, int pageRef, int dpi, const QRect& rect);
    // dpi, lowered so that a page of width by height points stays within maxPixels.
    static int BoundedDpi(double width, double height, int dpi, qint64 maxPixels);
    // Pixels of a side of points at dpi, as the component rounds its page box.
    static qint64 SidePixels(double points, int dpi);

Q_SIGNALS:
    // Emitted on the worker's thread; connect queued (the default across threads).
    void rendered(const PdfTile& tile);

private:
    void work();

    mutable QMutex m_mutex;
    std::optional<PdfTileRequest> m_pending;
    quint64 m_newest = 0;
    int m_dropped = 0;
    quint64 m_calls = 0;     // Request, Suspend and Resume so far
    quint64 m_seenCalls = 0; // as many as the worker looked at when it last woke
    bool m_waiting = false;
    bool m_suspended = false;
    bool m_closeFile = false;
    // Last, so that it is stopped before the state it reads goes.
    WorkerThread m_worker{m_mutex};
};
