/*
 * Shows one PDF page at a time in a scroll area and handles the PDF window's commands. The view
 * keeps its own file handle on a CPdfLibraryDispatch and turns the page size and zoom into a
 * bitmap size. It asks a PdfPageRenderer, asynchronously, for the part of the page in view; only
 * the answer to the newest request is kept, and until it arrives an older bitmap is drawn scaled.
 * Page, zoom, resize and scroll changes all lead into RenderCurrentPage or scheduleRequest. Save
 * As, export, printing and the properties dialog go through the supplied PdfViewServices, and the
 * file handle is closed and reopened around the properties dialog.
 */
#include "pdf/view/PDFView.h"

#include "Platform/print/PdfPrintJob.h"

#include "command/CommandIds.h"
#include "pdf/binding/PdfLibraryDispatch.h"
#include "pdf/view/PDFDoc.h"
#include "pdf/view/PdfFileWrites.h"
#include "pdf/view/PdfRibbon.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// The grey painted around the page, and over the whole viewport when there is no page bitmap.
const QColor kBackground(100, 100, 100);

// A page bitmap up to this many times the window's pixels is rendered whole; a larger one only
// around the part in view, with this fraction of the window as margin on each side.
constexpr qint64 kWholePageWindows = 4;
constexpr int kMarginDivisor = 8;

// Canonical paths resolve links but are empty for a file that does not exist yet, such as a new
// save target; in that case the comparison falls back to QFileInfo's own.
bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() ? ca == QFileInfo(b).canonicalFilePath() : QFileInfo(a) == QFileInfo(b);
}

} // namespace

CPDFView::CPDFView(CPDFDoc* document, IPdfRibbon* ribbon, PdfViewServices services, QWidget* parent)
    : QAbstractScrollArea(parent), Pdf(std::make_unique<CPdfLibraryDispatch>()), m_doc(document),
      m_ribbon(ribbon), m_services(std::move(services)), m_renderer(std::make_unique<PdfPageRenderer>())
{
    // Rendered tiles come back through this signal; onTileRendered drops any tile that does not
    // answer the newest request.
    connect(m_renderer.get(), &PdfPageRenderer::rendered, this, &CPDFView::onTileRendered);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    // paintEvent covers every pixel, so Qt need not clear the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    installCommands();
}

CPDFView::~CPDFView()
{
    // The renderer is released first, so none of its tile signals can reach the view while the
    // view is being torn down.
    m_renderer.reset();
    if (FileHandle)
        Pdf->DACloseFile(FileHandle);
    FileHandle = 0;
    // Set by OnOpenInReader, so the external reader gets the file only after this view's handle is
    // closed.
    if (OpenInReaderOnClose && m_services.openInReader)
        m_services.openInReader(Path);
    CurrentPage = 0;
}

void CPDFView::installCommands()
{
    commands()
        .on(Cmd::PdfPreviousPage,
            [this] {
                // On page 1 the page number stays, but GoToPage still runs, which renders the page
                // again and scrolls back to the top.
                if (m_doc->CurrentPage > 1)
                    --m_doc->CurrentPage;
                GoToPage(m_doc->CurrentPage);
            })
        .onUpdate(Cmd::PdfPreviousPage, [this](CommandState& s) { s.enable(m_doc->CurrentPage > 1); })
        .on(Cmd::PdfNextPage,
            [this] {
                if (m_doc->CurrentPage < m_doc->PageCount)
                    ++m_doc->CurrentPage;
                GoToPage(m_doc->CurrentPage);
            })
        .onUpdate(Cmd::PdfNextPage,
                  [this](CommandState& s) { s.enable(m_doc->CurrentPage < m_doc->PageCount); })
        .on(Cmd::PdfFirstPage, [this] { showPage(1); })
        .on(Cmd::PdfLastPage, [this] { showPage(m_doc->PageCount); })
        .on(Cmd::PdfPageCount, [this] { showPage(m_doc->PageCount); })
        .onUpdate(Cmd::PdfPageCount,
                  [this](CommandState& s) { s.setText(QStringLiteral("/%1 ").arg(m_doc->PageCount)); })
        .on(Cmd::PdfPageBox, [this] { showPage(m_ribbon ? m_ribbon->pageEditNumber() : 1); })
        .on(Cmd::PdfZoomBox, [this] { applyZoomBox(); })
        .on(Cmd::PdfZoomIn, [this] { SetZoom(ZoomInFrom(ComputeFitZoom())); })
        .onUpdate(Cmd::PdfZoomIn, [this](CommandState& s) { s.enable(ComputeFitZoom() < kMaxZoom); })
        .on(Cmd::PdfZoomOut, [this] { SetZoom(ZoomOutFrom(ComputeFitZoom())); })
        .onUpdate(Cmd::PdfZoomOut, [this](CommandState& s) { s.enable(ComputeFitZoom() > kMinZoom); })
        .on(Cmd::PdfPrint, [this] { OnFilePrint(); })
        .on(Cmd::PdfSaveAs, [this] { OnSaveAs(); })
        .on(Cmd::PdfExport, [this] { OnExport(); })
        .on(Cmd::PdfProperties, [this] { OnProperties(); })
        .on(Cmd::PdfOpenExternal, [this] { OnOpenInReader(); })
        .onUpdate(Cmd::StatusPane,
                  [this](CommandState& s) { s.setText(QStringLiteral("Page: %1").arg(m_doc->CurrentPage)); });
    // These commands are always enabled; none of them has a condition of its own.
    for (int id : {Cmd::PdfFirstPage, Cmd::PdfLastPage, Cmd::PdfPageBox, Cmd::PdfZoomBox, Cmd::PdfPrint,
                   Cmd::PdfSaveAs, Cmd::PdfExport, Cmd::PdfProperties, Cmd::PdfOpenExternal})
        commands().onUpdate(id, [](CommandState& s) { s.enable(true); });
}

void CPDFView::showPage(int page)
{
    // PageCount can be 0 for an empty or unopened file; max keeps the range at 1 to 1, because
    // std::clamp needs its low bound no higher than its high bound.
    m_doc->CurrentPage = std::clamp(page, 1, std::max(1, m_doc->PageCount));
    GoToPage(m_doc->CurrentPage);
}

void CPDFView::OnInitialUpdate()
{
    // Set before the Created check, so a view without a component still holds 100.
    ZoomPercent = 100;
    if (!Pdf->Created())
        return;
    if (m_ribbon)
        m_ribbon->activatePdfCategory();
    Path = m_doc->FilePath();
    FileHandle = Pdf->DAOpenFile(Path, QString());
    // PageRef has to be found before computePageSize, which reads that page's size.
    PageRef = Pdf->DAFindPage(FileHandle, CurrentPage);
    PageCount = Pdf->DAGetPageCount(FileHandle);
    m_doc->PageCount = PageCount;
    m_doc->CurrentPage = 1;
    // Falls back to 96 when the widget reports no DPI; page sizes in points are converted to
    // pixels with Dpi/72.
    Dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    computePageSize(ZoomFactor, PageWidthPx, PageHeightPx);
    OpenInitialView();
}

void CPDFView::OpenInitialView()
{
    // The open action is read through an instance of its own; the view's file stays open.
    CPdfLibraryDispatch reader;
    if (!reader.Created())
        return;
    int page = 1;
    double zoom = 0;
    bool fromAction = false;
    // A failed load, or a destination of 0, leaves page 1 and the zoom box's own zoom.
    if (reader.LoadFromFile(Path, QString()) == 1) {
        const int destination = reader.GetOpenActionDestination();
        if (destination != 0) {
            fromAction = true;
            // The value read here is used as the zoom only when it is positive; otherwise the zoom
            // box decides.
            zoom = reader.GetDestValue(destination, 5);
            page = reader.GetDestPage(destination);
        }
    }
    if (FileHandle == 0) {
        m_services.message(tr("打开PDF错误"));
        return;
    }
    // The page named by the file, within the document, as every other page change.
    m_doc->CurrentPage = std::clamp(page, 1, std::max(1, PageCount));
    GoToPage(m_doc->CurrentPage);
    if (fromAction && zoom > 0)
        SetZoom(LimitZoom(int(std::min(zoom, 1e6))));
    else
        applyZoomBox();
}

void CPDFView::GoToPage(int page)
{
    // Clamped again so that direct callers also get a valid page; PageRef always follows
    // CurrentPage.
    CurrentPage = std::clamp(page, 1, std::max(1, PageCount));
    PageRef = Pdf->DAFindPage(FileHandle, CurrentPage);
    if (m_ribbon)
        m_ribbon->setPageText(QString::number(CurrentPage));
    RenderCurrentPage();
    // Every page change starts at the top left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void CPDFView::computePageSize(double factor, int& width, int& height)
{
    const double w = Pdf->DAGetPageWidth(FileHandle, PageRef);
    const double h = Pdf->DAGetPageHeight(FileHandle, PageRef);
    // Points to pixels: a page 612 points wide at 96 DPI and factor 1.5 gives 612*96/72*1.5 = 1224
    // pixels, with int cutting off any fraction.
    width = int(w * Dpi / 72.0 * factor);
    height = int(h * Dpi / 72.0 * factor);
}

void CPDFView::RenderCurrentPage()
{
    computePageSize(ZoomFactor, PageWidthPx, PageHeightPx);
    const int rotation = Pdf->DAPageRotation(FileHandle, PageRef);
    // A page rotated a quarter turn swaps its on-screen width and height; the page dimensions
    // below are swapped the same way for the bitmap.
    if (rotation == 90 || rotation == 270)
        std::swap(PageWidthPx, PageHeightPx);
    // Device pixels: crisp on a scaled screen.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // The render resolution is in device pixels: Dpi 96, zoom 1.5 and ratio 2 want 288 DPI.
    const int wanted = int(Dpi * ZoomFactor * ratio);
    double w = Pdf->DAGetPageWidth(FileHandle, PageRef);
    double h = Pdf->DAGetPageHeight(FileHandle, PageRef);
    if (rotation == 90 || rotation == 270)
        std::swap(w, h);
    m_bitmapDpi = 0;
    m_bitmapSize = QSize();
    if (PageWidthPx > 0 && PageHeightPx > 0 && FileHandle && w > 0 && h > 0 && wanted >= 1) {
        // Within the pixel bound: a lower resolution, drawn scaled.
        const int used = PdfPageRenderer::BoundedDpi(w, h, wanted, kMaxBitmapPixels);
        const qint64 width = PdfPageRenderer::SidePixels(w, used);
        const qint64 height = PdfPageRenderer::SidePixels(h, used);
        // The area may exceed kMaxBitmapPixels by up to twice the perimeter; a 1000 by 1000 bitmap
        // may be up to 4000 pixels over.
        if (width > 0 && height > 0 && width * height <= kMaxBitmapPixels + 2 * (width + height)) {
            m_bitmapDpi = used;
            m_bitmapSize = QSize(int(width), int(height));
            m_bitmapRatio = ratio * used / wanted;
        }
    }
    if (!m_bitmapDpi) {
        // No page to show: the previous one is gone too.
        PageBitmap = QImage();
        PageBitmapRect = QRect();
        // Clearing the tile page and the pending request means a late tile for the old page is
        // dropped, and paintEvent draws only the background.
        m_tilePageRef = m_tileDpi = 0;
        m_pending = PdfTileRequest{};
    }
    updateScrollBars();
    // Deferred, so that several changes within one event turn lead to a single render request.
    scheduleRequest();
    // Focus comes back to the view after each render, so the page keys keep working, for example
    // after a ribbon box was used.
    setFocus(Qt::OtherFocusReason);
}

QRect CPDFView::visiblePart() const
{
    const QRect whole(QPoint(0, 0), m_bitmapSize);
    const QSize area = viewport()->size();
    // In the view's pixels from the page's corner, then in the bitmap's.
    const int x = PageWidthPx < area.width() ? 0 : horizontalScrollBar()->value();
    const int y = PageHeightPx < area.height() ? 0 : verticalScrollBar()->value();
    const int x1 = PageWidthPx < area.width() ? PageWidthPx : x + area.width();
    const int y1 = PageHeightPx < area.height() ? PageHeightPx : y + area.height();
    // Scaled into bitmap pixels, using floor for the start and ceil for the end so that partly
    // covered pixels are included; x from 100 to 900 at ratio 1.5 gives 150 to 1349.
    const QRect part(QPoint(int(std::floor(x * m_bitmapRatio)), int(std::floor(y * m_bitmapRatio))),
                     QPoint(int(std::ceil(x1 * m_bitmapRatio)) - 1, int(std::ceil(y1 * m_bitmapRatio)) - 1));
    // Clipped to the bitmap, because rounding can reach one pixel past its edge.
    return part & whole;
}

void CPDFView::scheduleRequest()
{
    // Only one queued call exists at a time; requestVisible clears the flag when it runs.
    if (m_requestScheduled)
        return;
    m_requestScheduled = true;
    QMetaObject::invokeMethod(this, &CPDFView::requestVisible, Qt::QueuedConnection);
}

void CPDFView::requestVisible()
{
    m_requestScheduled = false;
    if (!m_bitmapDpi || !FileHandle)
        return;
    const QRect wanted = visiblePart();
    if (wanted.isEmpty())
        return;
    // A tile counts as current only for the same page and resolution; once it covers the wanted
    // part, any pending request is no longer needed and is dropped.
    const bool current = m_tilePageRef == PageRef && m_tileDpi == m_bitmapDpi;
    if (current && PageBitmapRect.contains(wanted)) {
        m_pending = PdfTileRequest{};
        return;
    }
    // A pending request for the same page, resolution and generation that already covers the view
    // is waited for rather than sent again.
    if (m_pending.serial && m_pending.pageRef == PageRef && m_pending.dpi == m_bitmapDpi &&
        m_pending.generation == m_generation && m_pending.rect.contains(wanted))
        return;
    const QRect whole(QPoint(0, 0), m_bitmapSize);
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const QSize area = viewport()->size() * ratio;
    QRect part = whole;
    // A bitmap larger than four viewports is rendered only around the view; a 1600 by 1200
    // device-pixel viewport adds margins of 200 and 150.
    if (qint64(whole.width()) * whole.height() > kWholePageWindows * area.width() * area.height()) {
        const int mx = area.width() / kMarginDivisor;
        const int my = area.height() / kMarginDivisor;
        part = wanted.adjusted(-mx, -my, mx, my) & whole;
    }
    // The serial identifies this request. The generation, raised in OnProperties, makes requests
    // from before a reopen count as different.
    m_pending = PdfTileRequest{++m_lastSerial, Path, m_generation, PageRef, m_bitmapDpi, part};
    m_renderer->Request(m_pending);
}

void CPDFView::onTileRendered(const PdfTile& tile)
{
    // Only the newest request is shown: an older answer is for a page, zoom or place left behind.
    if (!m_pending.serial || tile.request.serial != m_pending.serial)
        return;
    m_pending = PdfTileRequest{};
    PageBitmap = tile.image;
    // A failed render leaves an empty rect, so paintEvent shows white and the next requestVisible
    // asks again.
    PageBitmapRect = tile.image.isNull() ? QRect() : tile.request.rect;
    m_tilePageRef = tile.request.pageRef;
    m_tileDpi = tile.request.dpi;
    // The ratio when the tile arrived; paintEvent draws the tile 1:1 only while this ratio and the
    // resolution are unchanged.
    m_tileRatio = m_bitmapRatio;
    if (!PageBitmap.isNull())
        PageBitmap.setDevicePixelRatio(m_bitmapRatio);
    viewport()->update();
}

int CPDFView::ComputeFitZoom()
{
    // The zoom now shown, in percent; it is returned whenever no new zoom can be worked out.
    const int current = int(std::lround(ZoomFactor * 100));
    int requested = 0;
    // Without a ribbon, the table entry at kSelected is used.
    const int index = m_ribbon ? m_ribbon->zoomIndex() : ZoomSteps::kSelected;
    if (index >= 0 && index < int(ZoomTable.size()))
        requested = ZoomTable[index];
    else if (m_ribbon)
        requested = ZoomFromText(m_ribbon->zoomText());
    // A text that says no zoom changes nothing.
    if (requested <= 0)
        return current;
    // The request is kept until SetZoom stores what it came to.
    ZoomPercent = requested;
    // Values below ZOOM_FIT are plain percentages; anything from ZOOM_FIT up is handled as a fit
    // mode.
    if (requested < ZOOM_FIT)
        return requested;

    const int W = width();
    const int H = height();
    const double pageW = Pdf->DAGetPageWidth(FileHandle, PageRef);
    const double pageH = Pdf->DAGetPageHeight(FileHandle, PageRef);
    const int baseW = int(pageW * Dpi / 72.0);
    const int baseH = int(pageH * Dpi / 72.0);
    // No page, or one without size: nothing to fit.
    if (W <= 0 || H <= 0 || baseW <= 0 || baseH <= 0)
        return current;
    // Fit chooses the side that limits the page: a window of 800 by 1000 (ratio 1.25) with a page
    // of 600 by 800 (ratio 1.33) gives 1.25 < 1.33, so the page fits the height.
    if (requested == ZOOM_FIT)
        requested = double(H) / W < double(PageHeightPx) / std::max(1, PageWidthPx) ? ZOOM_FIT_HEIGHT
                                                                                    : ZOOM_FIT_WIDTH;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int z;
    // For fit width, if the page at that zoom would be taller than the window, a vertical scroll
    // bar's width is taken off first; the final minus one leaves room for rounding. For example, W
    // 1000 and baseW 816 give 122, then 121 when the height fits.
    if (requested == ZOOM_FIT_WIDTH) {
        z = W * 100 / baseW;
        z = int(pageH * Dpi / 72.0 * z / 100) <= H ? z - 1 : (W - bar) * 100 / baseW - 1;
    } else {
        z = H * 100 / baseH;
        z = int(pageW * Dpi / 72.0 * z / 100) <= W ? z - 1 : (H - bar) * 100 / baseH - 1;
    }
    return z;
}

void CPDFView::SetZoom(int percent)
{
    // The ribbon is told first, so its box shows the zoom that is about to be applied.
    if (m_ribbon)
        m_ribbon->selectZoomData(percent);
    ZoomPercent = percent;
    ZoomFactor = percent / 100.0;
    RenderCurrentPage();
    viewport()->update();
}

void CPDFView::applyZoomBox()
{
    // A fit result is clamped to the kMinZoom to kMaxZoom range before it is applied.
    SetZoom(LimitZoom(ComputeFitZoom()));
}

int CPDFView::LimitZoom(int percent)
{
    return std::clamp(percent, kMinZoom, kMaxZoom);
}

int CPDFView::ZoomInFrom(int a)
{
    // Returns the first of the first nine table entries above a, or a itself when there is none.
    for (int i = 0; i < 9; ++i) {
        if (ZoomTable[i] > a)
            return ZoomTable[i];
    }
    return a;
}

int CPDFView::ZoomOutFrom(int a)
{
    // Scans the same nine entries from the ninth down and returns the first below a, or a itself
    // when there is none.
    for (int i = 8; i >= 0; --i) {
        if (ZoomTable[i] < a)
            return ZoomTable[i];
    }
    return a;
}

int CPDFView::ZoomFromText(const QString& text)
{
    // Accepts 1 to 7 digits with an optional percent sign and spaces, so " 150 % " gives 150;
    // anything else, such as "150.5%", gives 0, which ComputeFitZoom treats as no change.
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]{1,7})\\s*%?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void CPDFView::updateScrollBars()
{
    const QSize area = viewport()->size();
    // The range is how far the page reaches past the viewport; a page that fits has range 0 and is
    // centred by paintEvent.
    horizontalScrollBar()->setRange(0, std::max(0, PageWidthPx - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, PageHeightPx - area.height()));
    horizontalScrollBar()->setPageStep(std::max(1, area.width()));
    verticalScrollBar()->setPageStep(std::max(1, area.height()));
    // One arrow step moves a tenth of the viewport.
    horizontalScrollBar()->setSingleStep(std::max(1, area.width() / 10));
    verticalScrollBar()->setSingleStep(std::max(1, area.height() / 10));
}

void CPDFView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QSize area = viewport()->size();
    // Centred when smaller than the viewport, otherwise shifted by the scroll position, the same
    // rule that visiblePart uses.
    const int x0 =
        PageWidthPx < area.width() ? (area.width() - PageWidthPx) / 2 : -horizontalScrollBar()->value();
    const int y0 =
        PageHeightPx < area.height() ? (area.height() - PageHeightPx) / 2 : -verticalScrollBar()->value();
    // 1:1 in device pixels; the bitmap's pixel ratio gives its size in the view.
    const QSizeF shown = m_bitmapDpi ? QSizeF(m_bitmapSize) / m_bitmapRatio : QSizeF();
    // The page rectangle in view pixels, which is the bitmap size divided by its ratio, rounded
    // up.
    const QRect page(x0, y0, int(std::ceil(shown.width())), int(std::ceil(shown.height())));
    // Grey goes only outside the page, so no pixel is painted twice.
    const QRegion background = QRegion(viewport()->rect()) - (m_bitmapDpi ? QRegion(page) : QRegion());
    for (const QRect& band : background)
        painter.fillRect(band, kBackground);
    if (!m_bitmapDpi)
        return;
    // The part where it belongs; at another zoom scaled into place until the new one comes.
    QRectF target;
    if (!PageBitmap.isNull() && m_tilePageRef == PageRef && m_tileDpi > 0) {
        // k converts tile pixels to view pixels: 1/ratio at the same resolution; for a tile from
        // an earlier zoom, the change in resolution is also applied, so a tile at 96 DPI, now 192,
        // at ratio 1, gives k = 2.
        const qreal k = m_tileDpi == m_bitmapDpi ? 1.0 / m_bitmapRatio
                                                 : qreal(m_bitmapDpi) / (qreal(m_tileDpi) * m_bitmapRatio);
        target = QRectF(x0 + PageBitmapRect.x() * k, y0 + PageBitmapRect.y() * k, PageBitmapRect.width() * k,
                        PageBitmapRect.height() * k);
    }
    // The whole view pixels that the tile fully covers; the rest of the page, including a
    // one-pixel edge at fractional bounds, is painted white.
    const QRect inner(QPoint(int(std::ceil(target.left())), int(std::ceil(target.top()))),
                      QPoint(int(std::floor(target.right())) - 1, int(std::floor(target.bottom())) - 1));
    for (const QRect& band : QRegion(page) - (target.isEmpty() ? QRegion() : QRegion(inner)))
        painter.fillRect(band, Qt::white);
    if (target.isEmpty())
        return;
    // Clipped to the page, so a scaled older tile cannot spill over the grey background.
    painter.setClipRect(page);
    // The tile is drawn unscaled only when both the resolution and the ratio match it; otherwise
    // it is stretched into target.
    if (m_tileDpi == m_bitmapDpi && m_tileRatio == m_bitmapRatio)
        painter.drawImage(target.topLeft(), PageBitmap);
    else
        painter.drawImage(target, PageBitmap);
}

void CPDFView::resizeEvent(QResizeEvent* event)
{
    // The visible part changes with the size, so the scroll ranges and the render request are
    // worked out again.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    scheduleRequest();
    viewport()->update();
}

void CPDFView::scrollContentsBy(int, int)
{
    // The offsets are not used: paintEvent reads the scroll values directly, and the newly visible
    // part may need rendering.
    scheduleRequest();
    viewport()->update();
}

void CPDFView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Focusing the view brings the ribbon's PDF category forward.
    if (m_ribbon)
        m_ribbon->activatePdfCategory();
}

void CPDFView::keyPressEvent(QKeyEvent* event)
{
    int id = 0;
    switch (event->key()) {
    case Qt::Key_PageUp:
        id = Cmd::PdfPreviousPage;
        break;
    case Qt::Key_PageDown:
        id = Cmd::PdfNextPage;
        break;
    case Qt::Key_Home:
        id = Cmd::PdfFirstPage;
        break;
    case Qt::Key_End:
        id = Cmd::PdfLastPage;
        break;
    default:
        // Any other key keeps the scroll area's own handling, such as scrolling with the arrow
        // keys.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Through the program's router, so that the commands' states follow the new page; consumed,
    // as the scroll area would otherwise scroll the new page.
    if (!m_services.route || !m_services.route(id))
        onCommand(id);
    event->accept();
}

bool CPDFView::reopenFile()
{
    // Used after the properties dialog; the page kept in CurrentPage is looked up again under the
    // new handle, and a failure leaves FileHandle at 0, which stops requestVisible.
    Path = m_doc->FilePath();
    FileHandle = Pdf->DAOpenFile(Path, QString());
    if (FileHandle == 0) {
        m_services.message(tr("打开PDF错误"));
        return false;
    }
    PageRef = Pdf->DAFindPage(FileHandle, CurrentPage);
    return true;
}

void CPDFView::OnSaveAs()
{
    const QString target = m_services.chooseSaveFile(tr("Save As"), Path);
    // An empty choice means the user cancelled.
    if (target.isEmpty())
        return;
    // Kept before the window goes.
    const QString libraryPath = m_doc->LibraryPath();
    // Saving onto the file's own path skips both the refusal check and the write, but still
    // re-imports the file into the library.
    const bool sameFile = samePath(target, Path);
    if (!sameFile) {
        if (const QString refusal = PdfFileWrites::targetRefusal(m_services, libraryPath, target);
            !refusal.isEmpty()) {
            m_services.message(refusal);
            return;
        }
    }
    // Onto its own path the file is already there: writing it over itself could only lose it.
    if (!sameFile && Pdf->DASaveAsFile(FileHandle, target) == 0) {
        m_services.message(tr("创建PDF错误"));
        return;
    }
    // Without a library the copy is written and only reported; with a library, a missing or failed
    // re-import stops here and leaves this window open on the old file.
    if (libraryPath.isEmpty()) {
        m_services.message(tr("此PDF不属于任何文件库，副本未加入文件库。"));
    } else if (!m_services.reimportFile || !m_services.reimportFile(libraryPath, target)) {
        return;
    }
    if (sameFile)
        return;
    // The handle is closed before this window goes and the new file opens in a viewer.
    Pdf->DACloseFile(FileHandle);
    FileHandle = 0;
    if (m_services.closeWindow)
        m_services.closeWindow();
    if (m_services.openFileWithViewer)
        m_services.openFileWithViewer(target, libraryPath);
}

void CPDFView::OnExport()
{
    const QString target = m_services.chooseSaveFile(tr("Export to"), Path);
    // Exporting onto the file itself does nothing, without a message.
    if (target.isEmpty() || samePath(target, Path))
        return;
    // The dialog asked before overwriting; the old file goes only once the copy is complete.
    if (const QString error = PdfFileWrites::exportCopy(m_services, Path, target, m_doc->LibraryPath());
        !error.isEmpty())
        m_services.message(error);
}

void CPDFView::OnProperties()
{
    // Closed so that the dialog can write the file; the renderer is suspended for the same reason.
    Pdf->DACloseFile(FileHandle);
    FileHandle = 0;
    // The renderer's copy is closed too, and opened again from the file as the dialog left it.
    m_renderer->Suspend();
    const bool saved = m_services.runPropertiesDialog &&
                       m_services.runPropertiesDialog(Path, QStringLiteral("CMD_DOCUMENTSEC"));
    // Only a dialog that saved leads to a re-import into the library.
    if (saved && !m_doc->LibraryPath().isEmpty() && m_services.reimportFile)
        m_services.reimportFile(m_doc->LibraryPath(), Path);
    // If reopening fails, reopenFile has already shown its message and FileHandle stays 0.
    reopenFile();
    // The new generation makes requestVisible treat any earlier request as out of date.
    ++m_generation;
    m_pending = PdfTileRequest{};
    m_renderer->Resume();
    // The page on screen stays; a part not shown yet comes from the reopened file.
    scheduleRequest();
}

void CPDFView::OnOpenInReader()
{
    // Only an explicit Yes goes on.
    if (m_services.message(tr("此 PDF 预览选项卡将关闭，您确定吗？"), IUserInteraction::YesNo) !=
        IUserInteraction::Yes)
        return;
    // The external reader is started from the destructor, after this view's handle is closed.
    OpenInReaderOnClose = true;
    if (m_services.closeWindow)
        m_services.closeWindow();
}

void CPDFView::OnFilePrint()
{
    // While a job is running, a second print does nothing.
    if (m_printJob && m_printJob->IsRunning())
        return;
    PdfPrintChoice choice;
    if (!OnPreparePrinting(choice))
        return;
    if (!PrintPages(choice))
        m_services.message(tr("打印失败"));
}

bool CPDFView::OnPreparePrinting(PdfPrintChoice& choice)
{
    choice.fromPage = 1;
    choice.toPage = std::max(1, PageCount);
    // Without a choosePrinter service nothing is printed and no failure is shown.
    return m_services.choosePrinter ? m_services.choosePrinter(choice, std::max(1, PageCount)) : false;
}

bool CPDFView::PrintPages(const PdfPrintChoice& choice)
{
    if (FileHandle == 0 || PageCount <= 0 || (m_printJob && m_printJob->IsRunning()))
        return false;
    int first = 1;
    int last = PageCount;
    // From and to are clamped into the document, with to never below from; pages 5 to 2 of 10 give
    // 5 to 5, and 0 in either one means all pages.
    if (choice.range == PdfPrintChoice::PageRange && choice.fromPage > 0 && choice.toPage > 0) {
        first = std::clamp(choice.fromPage, 1, PageCount);
        last = std::clamp(choice.toPage, first, PageCount);
    } else if (choice.range == PdfPrintChoice::CurrentPage) {
        first = last = std::clamp(CurrentPage, 1, PageCount);
    }
    // A print to a file never replaces a row's file, an open database or the program's own.
    if (!choice.outputFile.isEmpty()) {
        if (const QString refusal =
                PdfFileWrites::targetRefusal(m_services, m_doc->LibraryPath(), choice.outputFile);
            !refusal.isEmpty()) {
            m_services.message(refusal);
            // Returns true after the refusal message, so OnFilePrint does not report a print
            // failure as well.
            return true;
        }
    }
    PdfPrintJob::Target target;
    target.outputFile = choice.outputFile;
    target.printerName = choice.printerName;
    target.copies = std::max(1, choice.copies);
    // The job and its connections are created once and reused by later prints.
    if (!m_printJob) {
        m_printJob = new PdfPrintJob(this);
        connect(m_printJob, &PdfPrintJob::progress, this, [this](const QString& text) {
            if (!m_printProgress) {
                m_printProgress = new QProgressDialog(this);
                m_printProgress->setWindowTitle(tr("打印"));
                // A busy indicator with no percentage, which appears only if the job runs longer
                // than half a second.
                m_printProgress->setRange(0, 0);
                m_printProgress->setMinimumDuration(500);
                connect(m_printProgress, &QProgressDialog::canceled, m_printJob, &PdfPrintJob::Cancel);
            }
            m_printProgress->setLabelText(text);
        });
        connect(m_printJob, &PdfPrintJob::finished, this, [this](bool ok, const QString& error) {
            if (m_printProgress) {
                // Disconnected before deletion, so that a late cancel cannot reach the job.
                m_printProgress->disconnect(m_printJob);
                m_printProgress->deleteLater();
                m_printProgress = nullptr;
            }
            // A null error shows nothing; an empty one shows the general failure text.
            if (!ok && !error.isNull())
                m_services.message(error.isEmpty() ? tr("打印失败") : tr("打印失败：%1").arg(error));
            Q_EMIT printFinished(ok);
        });
    }
    // The document goes to the print system as itself; the window stays free meanwhile.
    return m_printJob->Start(Path, first, last, PageCount, target);
}
