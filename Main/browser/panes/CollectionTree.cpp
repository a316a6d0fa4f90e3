/*
 * Implements one tree of the collection pane and the planning of drops onto it. A left press picks
 * the pane's click handler by the range its item data falls in, and a move past the drag distance
 * turns that press into a drag of the item's files. A right click or the menu key builds the item
 * menu, and the chosen command comes back through RouteMenuCommand. Deletes and renames write to
 * the collection or smart-collection tables, then the pane reselects, resizes or reloads. Dropped
 * paths are sorted by PlanTreeDrop into files to link and files to import, and DropPaths imports
 * through the pane before it links both sets.
 */
#include "browser/panes/CollectionTree.h"

#include "browser/filelist/DocumentFileList.h"
#include "browser/panes/CollectionPanel.h"
#include "command/CommandIds.h"
#include "store/files/Shortcut.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFiles.h"
#include "store/tables/TSmartColl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

using namespace CollectionItemData;

TreeDropPlan PlanTreeDrop(LibraryContext* context, const QStringList& paths, quint32 itemData)
{
    TreeDropPlan plan;
    // Only a collection or empty space (0) takes files; any other item gives a plan that is not
    // accepted, and its lists stay empty.
    if (itemData != 0 && !IsCollection(itemData))
        return plan;
    plan.accepted = true;
    plan.collectionId = CollectionId(itemData);
    CTFiles files(context);
    for (const QString& dropped : paths) {
        // A link is followed to its target; when no target comes back, the dropped path itself is
        // checked, so folders and missing files drop out at isFile.
        const QString target = ResolveLinkTarget(dropped);
        const QFileInfo info(target.isEmpty() ? dropped : target);
        if (!info.isFile())
            continue;
        const QString path = info.absoluteFilePath();
        // The library's own files (dragged from its list) are linked, never added twice.
        int id = files.FindIDByPath(path);
        // The library may hold the path as it was dropped rather than in its resolved absolute
        // form, so a second lookup by the dropped string is tried only when the two differ.
        if (id < 0 && path != dropped)
            id = files.FindIDByPath(dropped);
        // Only ids above zero count as library files; every other path goes to the import list.
        if (id > 0)
            plan.toLink << id;
        else
            plan.toImport << path;
    }
    return plan;
}

CCollectionTree::CCollectionTree(CCollectionPanel& pane, int controlId, LibraryContext* context,
                                 QWidget* parent)
    : QTreeWidget(parent), m_pane(pane), m_controlId(controlId), m_context(context), m_dropTarget(*this)
{
    // The name comes from the control id, for example "tree33001" for CollectionTreeId.
    setObjectName(QStringLiteral("tree%1").arg(controlId));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Names are edited only through a rename, never by a click or a key.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click goes to onDoubleClick only, so it never expands or collapses an item.
    setExpandsOnDoubleClick(false);
    // A group is as tall as its rows: the pane scrolls, never a tree.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed vertical policy lets the pane's UpdateGroupHeights set the tree's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every tree is a drop target of its own, so that a refused drop never reaches the window.
    viewport()->setAcceptDrops(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &CCollectionTree::onDoubleClick);
    // itemChanged also fires for text set from code, so a change is stored only while a name
    // editor is open.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (LabelEditAllowed())
            RenameItem(item, item->text(0));
    });
}

quint32 CCollectionTree::DataOf(const QTreeWidgetItem* item)
{
    // A null item gives 0, the same data as empty tree space.
    return item ? item->data(0, kDataRole).toUInt() : 0;
}

QTreeWidgetItem* CCollectionTree::FindItem(quint32 itemData) const
{
    // The iterator needs a non-const tree; it walks every item depth-first, collapsed children
    // included, and the first match wins.
    for (QTreeWidgetItemIterator it(const_cast<CCollectionTree*>(this)); *it; ++it) {
        if (DataOf(*it) == itemData)
            return *it;
    }
    return nullptr;
}

void CCollectionTree::FillMenu(QMenu& menu, quint32 itemData)
{
    // Each action's data holds its command id, which contextMenuEvent reads back after exec.
    auto add = [](QMenu& to, const QString& text, int id) { to.addAction(text)->setData(id); };
    if (IsCollection(itemData)) {
        add(menu, tr("删除"), Cmd::DeleteCollection);
        add(menu, tr("重命名"), Cmd::RenameCollection);
        add(menu, tr("创建子分类"), Cmd::NewSubCollection);
    } else if (IsSmartCollection(itemData)) {
        add(menu, tr("删除"), Cmd::DeleteCollection);
        add(menu, tr("编辑"), Cmd::EditSmartCollection);
        add(menu, tr("重命名"), Cmd::RenameSmartCollection);
    }
    // The export submenu is added for every item, filter items and special lists included.
    QMenu* exportMenu = menu.addMenu(tr("导出至"));
    add(*exportMenu, tr("ZIP 压缩文档"), Cmd::ExportZip);
    add(*exportMenu, tr("文件夹"), Cmd::ExportFolder);
}

void CCollectionTree::RouteMenuCommand(int id)
{
    switch (id) {
    // 0 means the menu closed with no action chosen.
    case 0:
        return;
    case Cmd::DeleteCollection:
    case Cmd::RenameCollection:
    case Cmd::EditSmartCollection:
    case Cmd::RenameSmartCollection:
        OnCommand(id);
        return;
    default:
        // The exports are the window's; what the window has no handler for goes on to the program.
        Q_EMIT m_pane.commandRequested(id);
    }
}

void CCollectionTree::OnCommand(int id)
{
    switch (id) {
    case Cmd::DeleteCollection:
        DeleteItem(currentItem());
        break;
    case Cmd::RenameCollection:
        RenameInPlace(currentItem());
        break;
    case Cmd::EditSmartCollection:
    case Cmd::RenameSmartCollection:
        // The window runs the dialogs, through the seams it asks the user with.
        if (IsSmartCollection(DataOf(currentItem())))
            Q_EMIT m_pane.commandRequested(id);
        break;
    default:
        break;
    }
}

bool CCollectionTree::DeleteItem(QTreeWidgetItem* item)
{
    // Without a library there is nothing to delete, and no host to ask.
    if (!item || !m_context)
        return false;
    const quint32 data = DataOf(item);
    // The question is asked for any item; for an item that is neither kind, no branch runs, ok
    // stays false and the item is kept.
    const bool yes = m_context->host->ask(tr("您确定要删除 '%1' 分类吗？").arg(item->text(0)), tr("删除分类"),
                                          IStoreHost::YesNo, IStoreHost::Question) == IStoreHost::Yes;
    bool ok = false;
    if (yes && IsCollection(data) && m_context->database) {
        // The whole subtree goes in one transaction: a failure leaves every collection there.
        CTCollections collections(m_context->database);
        ok = collections.DeleteByID(CollectionId(data));
    } else if (yes && IsSmartCollection(data)) {
        CTSmartColl smart(m_context);
        // A smart collection's id is its item data minus kSmartCollectionBase.
        ok = smart.DeleteByID(int(data - kSmartCollectionBase));
    }
    // On a No or a failed delete the item stays, but the heights are still refreshed.
    if (!ok) {
        m_pane.UpdateGroupHeights();
        return false;
    }
    // The previous sibling, else the next one, else the parent, else all files.
    QTreeWidgetItem* parent = item->parent();
    // The index is read before the item is deleted, since the siblings shift afterwards.
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    auto sibling = [&](int i) -> QTreeWidgetItem* {
        if (i < 0)
            return nullptr;
        return parent ? parent->child(i) : topLevelItem(i);
    };
    // Deleting the child at index 2 chooses index 1; deleting the only child of a parent chooses
    // the parent.
    QTreeWidgetItem* next = sibling(index - 1);
    if (!next)
        next = sibling(index + 1);
    if (!next)
        next = parent;
    // The item and its children leave the tree before the next item is chosen.
    delete item;
    if (next)
        m_pane.SelectItem(next, true);
    else
        m_pane.SelectItemData(kAllFiles, true);
    m_pane.UpdateGroupHeights();
    return true;
}

void CCollectionTree::RenameInPlace(QTreeWidgetItem* item)
{
    if (!item || item->treeWidget() != this ||
        !(IsCollection(DataOf(item)) || IsSmartCollection(DataOf(item))))
        return;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    setFocus();
    setCurrentItem(item);
    scrollToItem(item);
    editItem(item, 0);
    // The editor is looked up after editItem opens it; a non-null m_editor is what
    // LabelEditAllowed checks.
    m_editor = indexWidget(indexFromItem(item));
    if (m_editor)
        m_editor->installEventFilter(this);
}

void CCollectionTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Cleared only after the base close, so a commit that happens while the editor closes still
    // counts as an edit.
    QTreeWidget::closeEditor(editor, hint);
    m_editor = nullptr;
}

bool CCollectionTree::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is handled too, so a shortcut bound to these keys never takes them from the
    // editor.
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    QWidget* editor = m_editor;
    if (!keyEvent || !editor || watched != editor)
        return QTreeWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return QTreeWidget::eventFilter(watched, event);
    // Enter and Escape end the edit here: neither a shortcut nor a dialog around the pane sees them.
    event->accept();
    // Accepting the override only claims the key; the KeyPress that follows does the closing.
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    if (key == Qt::Key_Escape) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    } else {
        // The commit writes the text into the item, and itemChanged then reaches RenameItem while
        // the editor is still recorded.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    }
    return true;
}

bool CCollectionTree::storeName(quint32 data, const QString& name)
{
    IStoreHost* host = m_context->host;
    // A name is used once in the whole tree.
    auto taken = [&] {
        host->message(tr("已有名为“%1”的分类").arg(name), tr("重命名分类"), IStoreHost::Warning);
        return false;
    };
    if (IsCollection(data) && m_context->database) {
        CTCollections collections(m_context->database);
        const int id = CollectionId(data);
        // A hit with the same id is this collection's own name, which is allowed.
        if (collections.SelectByName(name) && collections.rowLoaded() && collections.id != id)
            return taken();
        collections.id = id;
        collections.Name = name;
        // Stored only when the collection is then found under the new name.
        if (collections.Rename() && collections.SelectByName(name) && collections.rowLoaded() &&
            collections.id == id)
            return true;
    } else if (IsSmartCollection(data)) {
        CTSmartColl smart(m_context);
        const int id = int(data - kSmartCollectionBase);
        if (smart.SelectByName(name) && smart.rowLoaded() && smart.id != id)
            return taken();
        // The name is set on the row loaded by id; a missing row falls through to the error
        // message.
        if (smart.SelectByID(id) && smart.rowLoaded()) {
            smart.Name = name;
            if (smart.Rename())
                return true;
        }
    } else {
        // Items of any other kind are refused without a message.
        return false;
    }
    // Reached when the store fails or the check after it does not find the id.
    host->message(tr("无法重命名分类"), tr("重命名分类"), IStoreHost::Error);
    return false;
}

bool CCollectionTree::RenameItem(QTreeWidgetItem* item, const QString& typed)
{
    const quint32 data = DataOf(item);
    if (!m_context || !(IsCollection(data) || IsSmartCollection(data)))
        return false;
    // Stored as typed, blanks included, as every other name of the library is.
    const QString name = typed;
    const bool ok = storeName(data, name);
    // Not while the edit's own change is being delivered: the item shows the stored name, and a
    // collection's level is sorted by it, once that is over.
    QMetaObject::invokeMethod(
        this,
        [this, data, name, ok] {
            QTreeWidgetItem* shown = FindItem(data);
            // After a failure, or when the item is gone, Reload rebuilds the trees from the
            // library, which brings the old name back.
            if (!ok || !shown) {
                m_pane.Reload();
                return;
            }
            // Signals are blocked so this setText does not come back through itemChanged.
            const QSignalBlocker quiet(this);
            shown->setText(0, name);
            // Only a collection's level is re-sorted; smart collections keep their order.
            if (!IsCollection(data))
                return;
            if (shown->parent())
                shown->parent()->sortChildren(0, Qt::AscendingOrder);
            else
                sortItems(0, Qt::AscendingOrder);
        },
        Qt::QueuedConnection);
    // changed is emitted at once, before the queued update of the shown text.
    if (ok)
        Q_EMIT m_pane.changed();
    return ok;
}

bool CCollectionTree::RenameItemData(quint32 itemData, const QString& name)
{
    QTreeWidgetItem* item = FindItem(itemData);
    return item && RenameItem(item, name);
}

bool CCollectionTree::DropPathList(const QStringList& paths)
{
    // The item is the one the drop target last hit.
    return DropPaths(paths, m_dropTarget.HitItemData()) > 0;
}

int CCollectionTree::DropPaths(const QStringList& paths, quint32 itemData)
{
    const TreeDropPlan plan = PlanTreeDrop(m_context, paths, itemData);
    if (!plan.accepted)
        return 0;
    int added = 0;
    // Imports run first so that the new files have ids to link.
    if (!plan.toImport.isEmpty())
        added = m_pane.ImportFiles(plan.toImport);
    if (plan.collectionId > 0 && m_context && m_context->database) {
        QList<int> ids = plan.toLink;
        CTFiles files(m_context);
        // Imported paths are looked up again; a path the import did not add has no id and is
        // skipped.
        for (const QString& path : plan.toImport) {
            const int id = files.FindIDByPath(path);
            if (id > 0)
                ids << id;
        }
        for (int id : ids)
            AddFileToCollection(*m_context->database, plan.collectionId, id);
    }
    // changed is emitted even when nothing was added or linked.
    Q_EMIT m_pane.changed();
    return added;
}

void CCollectionTree::SetDropHighlight(quint32 itemData)
{
    // Repaints only when the highlighted item changes.
    if (itemData == m_dropHighlight)
        return;
    m_dropHighlight = itemData;
    viewport()->update();
}

void CCollectionTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // 0 means no highlight; other rows are compared by their role data.
    if (m_dropHighlight == 0 || index.data(kDataRole).toUInt() != m_dropHighlight) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    // The drop's target looks chosen while the files hover over it.
    QStyleOptionViewItem shown(option);
    shown.state |= QStyle::State_Selected;
    QTreeWidget::drawRow(painter, shown, index);
}

QMimeData* CCollectionTree::DragDataFor(quint32 itemData) const
{
    // Without a library there is nothing to drag.
    if (!m_context || !m_context->database)
        return nullptr;
    const QStringList paths = FilePathsOfCollectionItem(m_context, itemData);
    // No files gives null, and DragOut then starts no drag.
    return paths.isEmpty() ? nullptr : FilesMimeData(paths);
}

void CCollectionTree::DragOut(quint32 itemData)
{
    if (QMimeData* data = DragDataFor(itemData))
        m_pane.RunDragOut(*this, data);
}

void CCollectionTree::keyPressEvent(QKeyEvent* event)
{
    // Only Delete without modifiers deletes; with any modifier the key goes to the base class.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        OnCommand(Cmd::DeleteCollection);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CCollectionTree::mousePressEvent(QMouseEvent* event)
{
    // The item under the press is read before the base handler runs.
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    QTreeWidget::mousePressEvent(event);
    // Other buttons get only the base handling.
    if (event->button() != Qt::LeftButton)
        return;
    // A press on empty space arms no drag.
    m_pressed = item != nullptr;
    m_pressAt = at;
    const quint32 data = DataOf(item);
    // Item data picks the handler by range, for example anything from kAllFiles to kTypeGroupLast
    // is a filter item; data in no range, such as 0, calls none.
    if (IsCollection(data))
        m_pane.OnCollectionClick(item, ctrl);
    else if (IsSmartCollection(data) || (data >= kIncompleteProperties && data <= kLastAdded))
        m_pane.OnSmartClick(item, ctrl);
    else if (data >= kAllFiles && data <= kTypeGroupLast)
        m_pane.OnFilterClick(item, ctrl);
}

void CCollectionTree::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // A pressed item follows no move (no drag-selecting) until the move starts its drag.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed first, so one press starts at most one drag.
    m_pressed = false;
    // The dragged item is the one under the press point, not under the cursor now.
    if (QTreeWidgetItem* item = itemAt(m_pressAt))
        DragOut(DataOf(item));
}

void CCollectionTree::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void CCollectionTree::onDoubleClick(QTreeWidgetItem* item)
{
    const quint32 data = DataOf(item);
    if (IsSmartCollection(data)) {
        // The window edits the chosen smart collection.
        m_pane.SelectItem(item, data != m_pane.SelectedItemData());
        Q_EMIT m_pane.commandRequested(Cmd::EditSmartCollection);
    } else if (IsCollection(data)) {
        m_pane.SelectItem(item, false);
        RenameInPlace(item);
    }
    // Filter items and special lists do nothing, and no item opens or closes.
}

void CCollectionTree::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the menu is the current item's.
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    // From the keyboard the current item is used, and with none there is no menu.
    QTreeWidgetItem* item = mouse ? itemAt(event->pos()) : currentItem();
    if (!item)
        return;
    // Chosen with a refresh before the menu opens, so the commands act on it as the current item.
    m_pane.SelectItem(item, true);
    QMenu menu(this);
    FillMenu(menu, DataOf(item));
    // A keyboard menu opens at the centre of the item's rectangle, mapped from the viewport to the
    // screen.
    const QPoint at = mouse ? event->globalPos() : viewport()->mapToGlobal(visualItemRect(item).center());
    const QAction* chosen = menu.exec(at);
    // A dismissed menu routes 0, which does nothing.
    RouteMenuCommand(chosen ? chosen->data().toInt() : 0);
}

void CCollectionTree::dragEnterEvent(QDragEnterEvent* event)
{
    // The drop target decides acceptance and records the hit item that DropPathList later uses.
    m_dropTarget.DragEnter(event);
}

void CCollectionTree::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget.DragOver(event);
}

void CCollectionTree::dropEvent(QDropEvent* event)
{
    m_dropTarget.Drop(event);
}

void CCollectionTree::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropTarget.DragLeave();
}
