#pragma once

#include "command/CommandTarget.h"
#include "pdf/view/PdfPageRenderer.h"
#include "pdf/view/PdfViewServices.h"
#include "pdf/view/ZoomSteps.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class CPDFDoc;
class PdfPrintJob;
class CPdfLibraryDispatch;
class IPdfRibbon;
class QPainter;
class QProgressDialog;

// The PDF window's view: one page at a time at the screen's device pixels times the zoom, drawn
// 1:1 and centred on grey when smaller than the window, with scroll bars when larger. The view's
// own PDF component instance holds the file for geometry, saving and printing; the pixels come
// from a renderer on a thread of its own, so the window never waits on a render. A small page is
// rendered whole, a large one only around the part in view; until the part arrives the previous
// one is shown scaled, or the page white.
class CPDFView : public QAbstractScrollArea, public CommandTargetBase
{
    Q_OBJECT

public:
    static constexpr int ZOOM_FIT = ZoomSteps::kFit;
    static constexpr int ZOOM_FIT_WIDTH = ZoomSteps::kFitWidth;
    static constexpr int ZOOM_FIT_HEIGHT = ZoomSteps::kFitHeight;
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 400;
    // The zoom box's steps, by the box's index.
    static constexpr std::array<int, ZoomSteps::kSteps.size()> ZoomTable = [] {
        std::array<int, ZoomSteps::kSteps.size()> table{};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = ZoomSteps::kSteps[i].zoom;
        return table;
    }();
    // The most pixels a page bitmap (screen or printer) may have; a larger page is rendered at a
    // lower resolution and drawn scaled, so no zoom or printer asks for gigabytes.
    static constexpr qint64 kMaxBitmapPixels = 40'000'000;

    // The ribbon is not owned and must outlive the view.
    CPDFView(CPDFDoc* document, IPdfRibbon* ribbon, PdfViewServices services, QWidget* parent = nullptr);
    ~CPDFView() override;

    CPDFDoc* document() const { return m_doc; }

    void OnInitialUpdate();
    void OpenInitialView();
    void GoToPage(int page);
    void RenderCurrentPage();
    int ComputeFitZoom();
    void SetZoom(int percent);

    // Printing: the print dialog over pages 1 to PageCount, then the chosen pages.
    bool OnPreparePrinting(PdfPrintChoice& choice);
    // Starts printing the chosen pages without a dialog: the PDF itself, or the range cut out of
    // it, goes to the printer or the output file. printFinished() tells the end; false when
    // nothing could be started.
    bool PrintPages(const PdfPrintChoice& choice);

    // The zoom of a typed text ("130%", " 85 "); 0 when it holds no number.
    static int ZoomFromText(const QString& text);
    static int LimitZoom(int percent);
    // The next table percentage above (below) a; a itself when none.
    static int ZoomInFrom(int a);
    static int ZoomOutFrom(int a);

    QString Path;
    bool OpenInReaderOnClose = false;
    std::unique_ptr<CPdfLibraryDispatch> Pdf;
    int FileHandle = 0;
    int PageRef = 0;
    int CurrentPage = 1;
    int PageCount = 0;
    // The rendered part of the page bitmap, in device pixels, and its place in the whole bitmap;
    // the page's size in the view's pixels below.
    QImage PageBitmap;
    QRect PageBitmapRect;
    int PageWidthPx = 0;
    int PageHeightPx = 0;
    double ZoomFactor = 1.0;
    int ZoomPercent = 100;
    int Dpi = 96;

    // True while the part in view is asked for and not yet shown.
    bool RenderPending() const { return m_requestScheduled || m_pending.serial != 0; }
    PdfPageRenderer* renderer() const { return m_renderer.get(); }

Q_SIGNALS:
    void printFinished(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void installCommands();
    void computePageSize(double factor, int& width, int& height);
    void updateScrollBars();
    void showPage(int page);
    void applyZoomBox();
    bool reopenFile();
    void OnSaveAs();
    void OnExport();
    void OnProperties();
    void OnOpenInReader();
    void OnFilePrint();
    // The part of the current page's bitmap the window shows, in the bitmap's pixels.
    QRect visiblePart() const;
    // Asks the renderer for the part in view unless it is shown or asked for already; once per
    // handler, after the scroll bars settled.
    void requestVisible();
    void scheduleRequest();
    void onTileRendered(const PdfTile& tile);

    CPDFDoc* m_doc;
    IPdfRibbon* m_ribbon;
    PdfViewServices m_services;
    PdfPrintJob* m_printJob = nullptr;
    QProgressDialog* m_printProgress = nullptr;
    // The current page's bitmap: its resolution (0: none), size and device pixels per view pixel.
    int m_bitmapDpi = 0;
    QSize m_bitmapSize;
    qreal m_bitmapRatio = 1.0;
    // What PageBitmap shows.
    int m_tilePageRef = 0;
    int m_tileDpi = 0;
    qreal m_tileRatio = 1.0;
    // Bumped whenever the file was rewritten, so the renderer opens it again.
    int m_generation = 0;
    quint64 m_lastSerial = 0;
    bool m_requestScheduled = false;
    std::unique_ptr<PdfPageRenderer> m_renderer;
    PdfTileRequest m_pending;
};
