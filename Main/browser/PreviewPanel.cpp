/*
 * Shows a preview of the file list's first selected file, built off the user-interface thread on a
 * one-thread pool. RefreshPreview gives each request a generation and starts it at once, or keeps
 * only the newest as waiting while one runs. onFinished then starts the waiting request, or shows
 * the result if its generation is still the latest, and emits previewShown. A resize asks again
 * only when the picture's pixel size changed. paintEvent draws the picture, else an icon, else a
 * message.
 */
#include "browser/PreviewPanel.h"

#include "browser/DocumentFileList.h"
#include "browser/LibraryDoc.h"
#include "browser/LibraryWindow.h"
#include "browser/ThumbnailExtractor.h"

#include "command/CommandIds.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int kMargin = 4;
constexpr int kIconSize = 64;

// True when the settings value is 1, and also when it is absent, since 1 is the default; it is
// read at each refresh, so a changed option applies to the next preview.
bool RenderOption()
{
    QSettings profile(QStringLiteral("Pellam Software"), QStringLiteral("沛澜智慧文档管理"));
    return profile.value(QStringLiteral("Options/PDFRenderWithVantorPDF"), 1).toInt() == 1;
}

// The first selected row's path; a row not read yet is read by its id.
QString FirstSelectedPath(ILibraryWindow& view)
{
    const QList<int> rows = view.FileList() ? view.FileList()->SelectedRows() : QList<int>();
    const _CTFiles_Entry* entry = rows.isEmpty() ? nullptr : view.Document()->Entry(rows.first());
    if (!entry)
        return {};
    if (!entry->Path.isEmpty())
        return entry->Path;
    CTFiles record(view.Document()->Context());
    // A record that cannot be selected, or whose row did not load, gives an empty path, which
    // clears the panel.
    return record.SelectByID(entry->idFile) && record.rowLoaded() ? record.Path : QString();
}

} // namespace

CPreviewPanel* CPreviewPanel::Install(ILibraryWindow& view, QDockWidget* dock)
{
    // The docks may outlive the view by a little while the window closes.
    auto* pane = new CPreviewPanel([window = QPointer<QWidget>(&view.Widget()),
                                    &view] { return window ? FirstSelectedPath(view) : QString(); },
                                   dock);
    dock->setWidget(pane);
    connect(pane, &CPreviewPanel::openRequested, &view.Widget(),
            [&view] { view.RouteCommand(Cmd::OpenSelected); });
    // The hook holds a guarded pointer, so a refresh asked for after the panel is deleted does
    // nothing.
    view.PaneHooks().refreshPreview = [pane = QPointer<CPreviewPanel>(pane)] {
        if (pane)
            pane->RefreshPreview();
    };
    return pane;
}

CPreviewPanel::CPreviewPanel(PathSource firstSelected, QWidget* parent)
    : QWidget(parent), m_firstSelected(std::move(firstSelected))
{
    setObjectName(QStringLiteral("previewPanel"));
    setMinimumSize(80, 80);
    m_pool.setMaxThreadCount(1);
    m_resized.setSingleShot(true);
    m_resized.setInterval(150);
    // Every resize restarts the timer, so it fires 150 ms after the last one: dragging a splitter
    // asks for one preview, and only if the device-pixel size differs from the one last requested.
    connect(&m_resized, &QTimer::timeout, this, [this] {
        if (PictureSize() != m_requestedPixels)
            RefreshPreview();
    });
    connect(&m_watcher, &QFutureWatcher<PreviewResult>::finished, this, &CPreviewPanel::onFinished);
}

CPreviewPanel::~CPreviewPanel()
{
    // A running preview may still be writing its page; it removes its folder when it ends.
    m_watcher.disconnect(this);
    // Disconnecting first keeps onFinished from running on a half-destroyed panel; waiting keeps
    // the pool's task from outliving it.
    m_pool.waitForDone();
}

QSize CPreviewPanel::PictureSize() const
{
    // Example: a 200×150 contents rectangle loses 4 on each side to 192×142, which at a ratio of
    // 1.5 asks for 288×213 device pixels; a tiny panel still asks for at least 1×1 logical.
    const QSize logical = contentsRect().size().shrunkBy(QMargins(kMargin, kMargin, kMargin, kMargin));
    return (QSizeF(logical.expandedTo(QSize(1, 1))) * devicePixelRatioF()).toSize();
}

void CPreviewPanel::RefreshPreview()
{
    PreviewRequest request;
    request.path = m_firstSelected ? m_firstSelected() : QString();
    // Every call takes a new generation, even one that clears, so a result started before it no
    // longer matches.
    request.generation = ++m_generation;
    if (request.path.isEmpty()) {
        m_waiting.reset();
        clear();
        // While a preview runs, previewShown is left to onFinished, which emits it when that run
        // ends.
        if (!m_running)
            Q_EMIT previewShown();
        return;
    }
    request.pixels = PictureSize();
    request.renderOption = RenderOption();
    request.temporaryBase = QDir::tempPath();
    if (m_running) {
        m_waiting = request;
        return;
    }
    start(request);
}

void CPreviewPanel::start(const PreviewRequest& request)
{
    m_running = true;
    m_requestedPixels = request.pixels;
    m_watcher.setFuture(QtConcurrent::run(&m_pool, MakePreview, request));
}

void CPreviewPanel::onFinished()
{
    m_running = false;
    const PreviewResult result = m_watcher.result();
    // With a newer request waiting, this result is already stale, so it is neither shown nor
    // announced; the waiting request runs instead.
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
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    m_message = result.message;
    m_icon = QIcon();
    if (m_picture.isNull() && m_message.isEmpty())
        m_icon = CThumbnailExtractor::GetShellIcon(false, result.path);
    update();
}

void CPreviewPanel::clear()
{
    m_picture = QImage();
    m_icon = QIcon();
    m_message.clear();
    update();
}

void CPreviewPanel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect area = contentsRect();
    if (!m_picture.isNull()) {
        // The picture is centred by its logical size, so a 288×213 image at ratio 1.5 takes
        // 192×142 of the area.
        const QSizeF size = m_picture.deviceIndependentSize();
        const QPointF corner(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 2);
        painter.drawImage(corner, m_picture);
    } else if (!m_icon.isNull()) {
        m_icon.paint(&painter, QRect(area.center() - QPoint(kIconSize / 2, kIconSize / 2),
                                     QSize(kIconSize, kIconSize)));
    } else if (!m_message.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area.adjusted(2 * kMargin, 0, -2 * kMargin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         m_message);
    }
}

void CPreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_resized.start();
}

void CPreviewPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT openRequested();
    QWidget::mouseDoubleClickEvent(event);
}
