#pragma once

#include "browser/panes/PreviewRender.h"
#include "ui/TWKDialogBar.h"

#include "Platform/threads/TaskPool.h"

#include <QFutureWatcher>
#include <QIcon>
#include <QImage>
#include <QTimer>

#include <functional>
#include <optional>

class ILibraryWindow;
class QPainter;

// The preview pane: a picture of the first selected file of the list (a PDF's first page, a
// text file's start laid out on a page, an image, else the file type's icon), or a line saying
// why there is none. Pictures are made on a worker thread of the pane's own, one at a time; a
// newer selection replaces a request still waiting, and a picture for an older one is dropped.
class CPreviewPanel : public CTWKDialogBar
{
    Q_OBJECT
public:
    // The path of the first selected file; empty when nothing is selected.
    using PathSource = std::function<QString()>;

    explicit CPreviewPanel(PathSource firstSelected, QWidget* parent = nullptr);
    ~CPreviewPanel() override;

    // The pane of a library window (not initialised yet): it follows the list's selection and
    // refreshes with the window; a double click opens the selected files.
    static CPreviewPanel* Install(ILibraryWindow& view, QWidget* parent);

    void RefreshPreview();
    // The picture over the whole pane; a full layout previews anew, a resize once it settles.
    void OnLayout(bool full) override;

    // What the pane shows now.
    QImage Picture() const { return m_picture; }
    QString Message() const { return m_message; }
    bool ShowsIcon() const { return !m_icon.isNull(); }
    bool IsBusy() const { return m_running; }
    // The size in device pixels that a picture is made for.
    QSize PictureSize() const;
    // Draws what the pane shows into the area (the picture control's paint).
    void Draw(QPainter& painter, const QRect& area) const;

Q_SIGNALS:
    // A double click: the selected files should open.
    void openRequested();
    // The newest request's preview is shown (or the pane kept what it showed).
    void previewShown();

protected:
    bool OnInitPanel() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void start(const PreviewRequest& request);
    void onFinished();
    void showResult(const PreviewResult& result);
    void clear();
    void repaintPicture();

    PathSource m_firstSelected;
    // The picture control, over the whole pane once it is initialised.
    QWidget* m_pictureControl = nullptr;
    quint64 m_generation = 0;
    bool m_running = false;
    std::optional<PreviewRequest> m_waiting;
    QSize m_requestedPixels;
    QImage m_picture;
    QIcon m_icon;
    QString m_message;
    QTimer m_resized;
    TaskPool m_pool{1};
    QFutureWatcher<PreviewResult> m_watcher;
};
