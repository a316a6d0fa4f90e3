#pragma once

#include <QPoint>
#include <QStringList>
#include <QtGlobal>

class CCollectionTree;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

// Takes files dragged onto a collection tree: decides what a drop at each point would do, keeps
// the tree's drop highlight on the collection under the cursor and hands a drop's files to the tree.
class CTreeDropTarget
{
public:
    explicit CTreeDropTarget(CCollectionTree& tree) : m_tree(tree) {}

    void DragEnter(QDragEnterEvent* event);
    void DragOver(QDragMoveEvent* event);
    void Drop(QDropEvent* event);
    void DragLeave();

    // Copy on empty space and on a collection (while the tree takes files), nothing elsewhere.
    Qt::DropAction EffectAt(const QPoint& at) const;
    // The data of the item last hit; 0 for empty space.
    quint32 HitItemData() const { return m_hitData; }

    // The local files among the dropped URLs, in their order.
    static QStringList DroppedPaths(const QMimeData* data);

private:
    CCollectionTree& m_tree;
    quint32 m_hitData = 0;
};
