/*
 * Shows a preview of the list's first selected file, made on the pane's own worker one request at
 * a time. RefreshPreview gives each request a generation number. While a request runs, a newer one
 * waits in m_waiting and replaces any older waiting request, and onFinished starts it instead of
 * showing the stale result. The picture control paints through the pane's Draw, and a short timer
 * gathers resizes before a new picture is requested.
 */
#include "browser/panes/PreviewPanel.h"

#include "browser/document/LibraryDoc.h"
#include "browser/document/LibraryWindow.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/filelist/ThumbnailExtractor.h"

#include "command/CommandIds.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSettings>

namespace {

constexpr int kMargin = 4;
constexpr int kIconSize = 64;
// The pane's size before the window gives it one.
constexpr QSize kDefaultSize(180, 226);

bool RenderOption()
{
    QSettings profile(QStringLiteral("Pellam Software"), QStringLiteral("沛澜智慧文档管理"));
    // The option counts as on when it is missing, since the default is 1.
    return profile.value(QStringLiteral("Options/PDFRenderWithVantorPDF"), 1).toInt() == 1;
}

// The first selected row's path; a row not read yet is read by its id.
QString FirstSelectedPath(ILibraryWindow& view)
{
    const QList<int> rows = view.FileList() ? view.FileList()->SelectedRows() : QList<int>();
    // Only the first selected row is previewed; no list or no selection gives an empty path.
    const _CTFiles_Entry* entry = rows.isEmpty() ? nullptr : view.Document()->Entry(rows.first());
    if (!entry)
        return {};
    if (!entry->Path.isEmpty())
        return entry->Path;
    CTFiles record(view.Document()->Context());
    // The path is empty when the row's record cannot be read.
    return record.SelectByID(entry->idFile) && record.rowLoaded() ? record.Path : QString();
}

// The pane's picture control: it draws what the pane shows through the pane's off-screen
// surface, which follows the pane's size. Double clicks go on to the pane.
class PreviewPicture : public QWidget
{
public:
    PreviewPicture(CPreviewPanel* pane, QWidget* parent) : QWidget(parent), m_pane(pane)
    {
        setObjectName(QStringLiteral("picture1191"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event);
        QImage& surface = m_pane->memDC().image();
        QPainter painter(this);
        // The surface is in the pane's own pixels: on a scaled screen the picture is drawn
        // straight, so that it keeps its sharpness.
        if (surface.size() != size() || devicePixelRatioF() != 1.0) {
            m_pane->Draw(painter, rect());
            return;
        }
        {
            // At a ratio of 1 the surface matches the control's size, so drawing into it and then
            // blitting it copies pixel for pixel.
            QPainter offscreen(&surface);
            m_pane->Draw(offscreen, rect());
        }
        painter.drawImage(0, 0, surface);
    }

private:
    CPreviewPanel* m_pane;
};

} // namespace

CPreviewPanel* CPreviewPanel::Install(ILibraryWindow& view, QWidget* parent)
{
    // The pane may outlive the view by a little while the window closes.
    auto* pane = new CPreviewPanel([window = QPointer<QWidget>(&view.Widget()),
                                    &view] { return window ? FirstSelectedPath(view) : QString(); },
                                   parent);
    connect(pane, &CPreviewPanel::openRequested, &view.Widget(),
            [&view] { view.RouteCommand(Cmd::OpenSelected); });
    // The hook holds a guarded pointer, so a call after the pane is gone does nothing.
    view.PaneHooks().refreshPreview = [pane = QPointer<CPreviewPanel>(pane)] {
        if (pane)
            pane->RefreshPreview();
    };
    return pane;
}

CPreviewPanel::CPreviewPanel(PathSource firstSelected, QWidget* parent)
    : CTWKDialogBar(QStringLiteral("Preview"), parent), m_firstSelected(std::move(firstSelected))
{
    setObjectName(QStringLiteral("preview"));
    panel()->setMinimumSize(80, 80);
    m_resized.setSingleShot(true);
    m_resized.setInterval(150);
    connect(&m_resized, &QTimer::timeout, this, [this] {
        // A resize that ends at the size already requested makes no new picture.
        if (PictureSize() != m_requestedPixels)
            RefreshPreview();
    });
    connect(&m_watcher, &QFutureWatcher<PreviewResult>::finished, this, &CPreviewPanel::onFinished);
}

CPreviewPanel::~CPreviewPanel()
{
    // A running preview may still be writing its page; it removes its folder when it ends.
    m_watcher.disconnect(this);
    m_pool.waitForDone();
}

bool CPreviewPanel::OnInitPanel()
{
    m_pictureControl = new PreviewPicture(this, panel());
    panel()->resize(kDefaultSize);
    return CTWKDialogBar::OnInitPanel();
}

void CPreviewPanel::OnLayout(bool full)
{
    m_pictureControl->setGeometry(panel()->rect());
    // Each resize restarts the single-shot timer, so only the last resize within 150 ms leads to a
    // refresh.
    if (full)
        RefreshPreview();
    else
        m_resized.start();
}

QSize CPreviewPanel::PictureSize() const
{
    const QSize logical = panel()->size().shrunkBy(QMargins(kMargin, kMargin, kMargin, kMargin));
    // A 180 × 226 pane at a ratio of 2 gives 172 × 218 logical and 344 × 436 device pixels. A pane
    // smaller than its margins still yields at least one logical pixel each way.
    return (QSizeF(logical.expandedTo(QSize(1, 1))) * devicePixelRatioF()).toSize();
}

void CPreviewPanel::repaintPicture()
{
    if (m_pictureControl)
        m_pictureControl->update();
}

void CPreviewPanel::RefreshPreview()
{
    PreviewRequest request;
    request.path = m_firstSelected ? m_firstSelected() : QString();
    // Every call takes a new generation, even one for an empty selection, so a result still
    // running is then dropped.
    request.generation = ++m_generation;
    if (request.path.isEmpty()) {
        m_waiting.reset();
        clear();
        // While a job runs, its onFinished emits previewShown instead.
        if (!m_running)
            Q_EMIT previewShown();
        return;
    }
    request.pixels = PictureSize();
    request.renderOption = RenderOption();
    request.temporaryBase = QDir::tempPath();
    if (m_running) {
        // A newer request replaces one still waiting; only the latest one matters.
        m_waiting = request;
        return;
    }
    start(request);
}

void CPreviewPanel::start(const PreviewRequest& request)
{
    m_running = true;
    m_requestedPixels = request.pixels;
    m_watcher.setFuture(m_pool.run([request] { return MakePreview(request); }));
}

void CPreviewPanel::onFinished()
{
    m_running = false;
    const PreviewResult result = m_watcher.result();
    // The finished result belongs to an older request and is not shown; the waiting request runs
    // next.
    if (m_waiting) {
        const PreviewRequest next = *m_waiting;
        m_waiting.reset();
        start(next);
        return;
    }
    // A result for an older selection is dropped; the newest request then was to show nothing.
    if (result.generation == m_generation)
        showResult(result);
    Q_EMIT previewShown();
}

void CPreviewPanel::showResult(const PreviewResult& result)
{
    if (result.kind == PreviewKind::Keep)
        return;
    m_picture = result.image;
    // Setting the ratio makes Draw centre the picture by its size in logical pixels.
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    m_message = result.message;
    m_icon = QIcon();
    if (m_picture.isNull() && m_message.isEmpty())
        m_icon = CThumbnailExtractor::GetShellIcon(false, result.path);
    repaintPicture();
}

void CPreviewPanel::clear()
{
    m_picture = QImage();
    m_icon = QIcon();
    m_message.clear();
    repaintPicture();
}

void CPreviewPanel::Draw(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, palette().window());
    if (!m_picture.isNull()) {
        const QSizeF size = m_picture.deviceIndependentSize();
        // A picture 344 pixels wide at ratio 2 is 172 logical pixels wide, so in an area 180 wide
        // it starts 4 pixels in.
        const QPointF corner(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 2);
        painter.drawImage(corner, m_picture);
    } else if (!m_icon.isNull()) {
        m_icon.paint(&painter, QRect(area.center() - QPoint(kIconSize / 2, kIconSize / 2),
                                     QSize(kIconSize, kIconSize)));
    } else if (!m_message.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The message is inset by twice the margin on each side and wraps within that space.
        painter.drawText(area.adjusted(2 * kMargin, 0, -2 * kMargin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         m_message);
    }
}

void CPreviewPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT openRequested();
    // The base class still receives every double click, whether from the left button or not.
    CTWKDialogBar::mouseDoubleClickEvent(event);
}
