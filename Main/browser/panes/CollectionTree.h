#pragma once

#include "browser/panes/TreeDropTarget.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

class CCollectionPanel;
class QMenu;
class QMimeData;
struct LibraryContext;

// What a drop of paths on the collection tree does.
struct TreeDropPlan
{
    // False: the item under the cursor takes no files (a smart collection, a special list).
    bool accepted = false;
    // The collection to link to, or -1.
    int collectionId = -1;
    // Files new to the library, to be added (then linked).
    QStringList toImport;
    // Ids of files the library already holds: only linked, never added again.
    QList<int> toLink;
};
// Folders are ignored; links are resolved; itemData 0 is empty tree space.
TreeDropPlan PlanTreeDrop(LibraryContext* context, const QStringList& paths, quint32 itemData);

// One tree of the collection pane. Its items carry the item data the file list query reads; the
// tree hands left clicks to the pane, offers each item's menu, deletes and renames collections and
// smart collections, drags an item's library files out and takes files dropped on it.
class CCollectionTree : public QTreeWidget
{
    Q_OBJECT
public:
    // The pane's trees by their control ids.
    enum : int
    {
        FilterTreeId = 33000,
        CollectionTreeId = 33001,
        SmartTreeId = 33002
    };
    static constexpr int kDataRole = Qt::UserRole + 1;

    CCollectionTree(CCollectionPanel& pane, int controlId, LibraryContext* context, QWidget* parent);

    int ControlId() const { return m_controlId; }
    static quint32 DataOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindItem(quint32 itemData) const;

    // The item menus: a collection's, a smart collection's, the export menu of any other item.
    // Each action carries its command id.
    void FillMenu(QMenu& menu, quint32 itemData);
    // A menu's chosen command: the tree's own ones here, the others to the window.
    void RouteMenuCommand(int id);
    // Delete, rename in place, edit or rename a smart collection, for the tree's current item.
    void OnCommand(int id);

    // After the question: a collection with all collections below it, or a smart collection;
    // other items are asked about and kept. The previous sibling, else the next one, is chosen.
    bool DeleteItem(QTreeWidgetItem* item);
    // Opens a collection's or smart collection's name for editing; other items are not edited.
    void RenameInPlace(QTreeWidgetItem* item);
    // Whether a name edit is open: names are editable only from its start to its end.
    bool LabelEditAllowed() const { return !m_editor.isNull(); }
    // Stores the new name; a name another collection has is refused and the old one comes back.
    bool RenameItem(QTreeWidgetItem* item, const QString& name);
    bool RenameItemData(quint32 itemData, const QString& name);

    // Files dropped on the item last hit: added to the library, linked to a collection there
    // (also those the library already held). True when at least one file was added.
    virtual bool DropPathList(const QStringList& paths);
    // The same for the item with this data (0: empty space); the number of files added.
    int DropPaths(const QStringList& paths, quint32 itemData);
    // Off while an item's files are dragged out of the pane.
    bool AcceptsFiles() const { return m_acceptFiles; }
    void SetAcceptFiles(bool accept) { m_acceptFiles = accept; }
    // Whether a drag over this point of the viewport may drop files there.
    bool TakesDropAt(const QPoint& at) const { return m_dropTarget.EffectAt(at) != Qt::IgnoreAction; }
    // The collection drawn as the drop's target (0: none).
    quint32 DropHighlight() const { return m_dropHighlight; }
    void SetDropHighlight(quint32 itemData);

    // The library files an item lists, as a drag out of the program offers them; null when none.
    QMimeData* DragDataFor(quint32 itemData) const;
    void DragOut(quint32 itemData);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void onDoubleClick(QTreeWidgetItem* item);
    bool storeName(quint32 data, const QString& name);

    CCollectionPanel& m_pane;
    const int m_controlId;
    LibraryContext* m_context;
    CTreeDropTarget m_dropTarget;
    bool m_acceptFiles = true;
    // The open name editor: names are edited only while it is there.
    QPointer<QWidget> m_editor;
    quint32 m_dropHighlight = 0;
    bool m_pressed = false;
    QPoint m_pressAt;
};
