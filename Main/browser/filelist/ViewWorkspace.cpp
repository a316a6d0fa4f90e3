/*
 * Connects a library window to its workspace: WireWorkspace gives the document and the workspace
 * their links and connects the refresh signal to other programs and to the list.
 * OpenThroughWorkspace and CloseWorkspaceFiles check out and release files, keeping each entry's
 * checkedOut mark in step. WithCheckedOutMark paints the mark the list shows.
 */
#include "browser/filelist/ViewWorkspace.h"

#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/document/LibraryWindow.h"
#include "browser/filelist/DocumentFileList.h"

#include "workspace/Workspace.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void WireWorkspace(ILibraryWindow& view, CWorkspace& workspace)
{
    CLibraryDoc* doc = view.Document();
    doc->workspace = &workspace;
    workspace.SetContext(doc->Context());
    const QString libraryPath = doc->Path();
    // The library path is copied now; the host is held by reference.
    workspace.SetFileOpener([&host = view.Host(), libraryPath](const QString& copy) {
        host.openFileWithViewer(copy, libraryPath);
    });
    workspace.StartWorkspaceMonitor(view.Settings().workspaceFolder);
    // Other programs reload a file whose copy was checked out, restored or removed.
    QObject::connect(&workspace, &CWorkspace::fileRefreshed, &workspace,
                     [&host = view.Host()](int idFile) { host.broadcastRefreshFile(idFile); });
    CDocumentFileList* list = view.FileList();
    if (!list)
        return;
    ILibraryWindow* viewPointer = &view;
    // The mode is read at each query, so a switch out of repository mode hides the marks without
    // wiring again.
    list->Model()->SetWorkspaceQuery([viewPointer, &workspace](int idFile) {
        return viewPointer->Settings().repositoryFlag == LibraryMode::Repository &&
               workspace.IsInWorkspace(idFile);
    });
    // With the list as context, this connection ends when the list is destroyed.
    QObject::connect(&workspace, &CWorkspace::fileRefreshed, list, [doc, list](int idFile) {
        // Read again when next shown: its checked-out mark, size and texts may have changed.
        doc->Rows().Forget(idFile);
        list->CurrentView()->viewport()->update();
    });
}

void OpenThroughWorkspace(ILibraryWindow& view, CWorkspace& workspace, int row)
{
    _CTFiles_Entry* entry = view.Document()->Entry(row);
    // The mark is set only when the checkout succeeds; a row with no entry is skipped.
    if (entry && workspace.CheckOutToWorkspace(entry->idFile, true))
        entry->checkedOut = true;
}

void CloseWorkspaceFiles(ILibraryWindow& view, CWorkspace& workspace)
{
    if (view.Settings().repositoryFlag != LibraryMode::Repository || !view.FileList())
        return;
    const QList<int> rows = view.FileList()->SelectedRows();
    if (rows.isEmpty())
        return;
    for (int row : rows) {
        _CTFiles_Entry* entry = view.Document()->Entry(row);
        if (!entry)
            continue;
        // Each row is released on its own; a refused release leaves its mark.
        if (workspace.ConfirmWorkspaceRelease(entry->idFile))
            entry->checkedOut = false;
    }
    // Refreshed once after all rows, even when none was released.
    view.RefreshLibraryView();
}

QVariant WithCheckedOutMark(const QVariant& picture, int size)
{
    const bool isPixmap = picture.metaType().id() == QMetaType::QPixmap;
    // An icon is drawn at size x size; a pixmap is used as it is.
    QPixmap pixmap = isPixmap ? picture.value<QPixmap>() : picture.value<QIcon>().pixmap(size, size);
    if (pixmap.isNull())
        return picture;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter works in device-independent pixels, whatever the pixmap's ratio.
    const QSizeF shown = pixmap.deviceIndependentSize();
    // The badge is the shorter side over 2.2, at least 7: a 32 x 32 picture gets a side of about
    // 14.5.
    const qreal side = qMax(7.0, qMin(shown.width(), shown.height()) / 2.2);
    const QRectF badge(0, shown.height() - side, side, side);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0x2e, 0x7d, 0x32));
    painter.drawEllipse(badge);
    // A tick: the file is out in the workspace.
    QPainterPath tick;
    // The tick's points are fractions of the badge's side, so it scales with the badge.
    tick.moveTo(badge.left() + side * 0.25, badge.top() + side * 0.52);
    tick.lineTo(badge.left() + side * 0.43, badge.top() + side * 0.70);
    tick.lineTo(badge.left() + side * 0.76, badge.top() + side * 0.32);
    painter.setPen(QPen(Qt::white, qMax(1.0, side / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.end();
    // Returned as the same kind it came as.
    return isPixmap ? QVariant(pixmap) : QVariant(QIcon(pixmap));
}
