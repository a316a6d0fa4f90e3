#include "browser/panes/TreeDropTarget.h"

#include "browser/panes/CollectionTree.h"
#include "store/tables/CollectionItemData.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace CollectionItemData;

Qt::DropAction CTreeDropTarget::EffectAt(const QPoint& at) const
{
    // While the trees' own files are dragged out, they come back nowhere.
    if (!m_tree.AcceptsFiles())
        return Qt::IgnoreAction;
    const QTreeWidgetItem* item = m_tree.itemAt(at);
    if (!item || IsCollection(CCollectionTree::DataOf(item)))
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

void CTreeDropTarget::DragEnter(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // Taken even where it is refused: a refused drop must not fall through to the window, which
    // would open the files.
    event->setDropAction(EffectAt(event->position().toPoint()));
    event->accept();
}

void CTreeDropTarget::DragOver(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    m_hitData = CCollectionTree::DataOf(m_tree.itemAt(at));
    const Qt::DropAction effect = EffectAt(at);
    m_tree.SetDropHighlight(effect != Qt::IgnoreAction ? m_hitData : 0);
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // A source that offers no copy (the file list links) gets its own action.
    event->setDropAction(effect);
    event->accept();
}

void CTreeDropTarget::Drop(QDropEvent* event)
{
    m_tree.SetDropHighlight(0);
    const QPoint at = event->position().toPoint();
    m_hitData = CCollectionTree::DataOf(m_tree.itemAt(at));
    if (!event->mimeData()->hasUrls() || EffectAt(at) == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    m_tree.DropPathList(DroppedPaths(event->mimeData()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CTreeDropTarget::DragLeave()
{
    m_tree.SetDropHighlight(0);
}

QStringList CTreeDropTarget::DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}
