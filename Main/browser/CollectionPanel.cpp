/*
 * Shows a scrolling pane of three fixed-height trees: a filter tree of all files and file kinds,
 * the library's collection tree, and a tree of special lists and smart collections. Each item
 * carries a packed value under kDataRole that the CollectionItemData helpers classify and decode,
 * and one chosen item is kept across the three trees and reported through chosen(). Reload
 * rebuilds all three from the database and chooses the previous item again; renames and deletes
 * write to the tables first and then reload. The panel filters its trees' events itself to handle
 * the Delete key, dragging an item's files out, and dropping files onto collections, which imports
 * new files and links them.
 */
#include "browser/CollectionPanel.h"

#include "browser/DocumentFileList.h"
#include "browser/PaneImages.h"
#include "command/CommandIds.h"
#include "store/files/Shortcut.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFiles.h"
#include "store/tables/TSmartColl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace CollectionItemData;

namespace {

// The role that holds each item's packed value; DataOf reads 0 for a null item.
constexpr int kDataRole = Qt::UserRole + 1;
// Deeper than any real tree: a damaged library whose parents form a cycle stops here.
constexpr int kMostDepth = 1000;

quint32 DataOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kDataRole).toUInt() : 0;
}

// The item is created without an owner; the caller adds it to a tree or to a parent item.
QTreeWidgetItem* MakeItem(const QString& text, quint32 data, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList(text));
    item->setData(0, kDataRole, data);
    item->setIcon(0, icon);
    return item;
}

// Gives each group tree the same setup. installEventFilter uses the panel passed as parent, which
// remains the filter after the tree is moved into the scroll area. The tree itself receives key
// events, and its viewport receives mouse and drag events.
QTreeWidget* MakeTree(const char* name, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click renames or edits instead of expanding or collapsing.
    tree->setExpandsOnDoubleClick(false);
    // A group is as tall as its rows: the pane scrolls, never a tree.
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every tree is a drop target of its own, so that a refused drop never reaches the window.
    tree->viewport()->setAcceptDrops(true);
    tree->installEventFilter(parent);
    tree->viewport()->installEventFilter(parent);
    return tree;
}

} // namespace

// Adds a collection named base, or base 2, base 3 and so on while the name is taken, and returns
// the new id read back by name. It returns -1 without a database or on any query failure. Example:
// with Folder and Folder 2 present, it creates Folder 3.
int CreateUniqueCollection(CLibraryDatabase* database, const QString& base, int parent)
{
    if (!database)
        return -1;
    CTCollections collections(database);
    for (int n = 1; n < 100000; ++n) {
        const QString name = n == 1 ? base : base + QStringLiteral(" %1").arg(n);
        // A taken name tries the next number; any other failure ends the loop.
        if (!collections.SelectByName(name))
            return -1;
        if (collections.rowLoaded())
            continue;
        if (!collections.Add(name, parent))
            return -1;
        if (!collections.SelectByName(name) || !collections.rowLoaded())
            return -1;
        return collections.id;
    }
    return -1;
}

// Accepts a drop only on empty space (itemData 0) or on a collection. It resolves shortcuts and
// skips anything that is not a file, such as a folder. Files the library already holds go to
// toLink by id, and the rest go to toImport.
TreeDropPlan PlanTreeDrop(LibraryContext* context, const QStringList& paths, quint32 itemData)
{
    TreeDropPlan plan;
    if (itemData != 0 && !IsCollection(itemData))
        return plan;
    plan.accepted = true;
    plan.collectionId = CollectionId(itemData);
    CTFiles files(context);
    for (const QString& dropped : paths) {
        const QString target = ResolveLinkTarget(dropped);
        const QFileInfo info(target.isEmpty() ? dropped : target);
        if (!info.isFile())
            continue;
        const QString path = info.absoluteFilePath();
        // The library's own files (dragged from its list) are linked, never added twice.
        int id = files.FindIDByPath(path);
        // The dropped path is looked up too when it differs from the resolved one, so a file the
        // library stores under the dropped path, such as the shortcut itself, is still found.
        if (id < 0 && path != dropped)
            id = files.FindIDByPath(dropped);
        if (id > 0)
            plan.toLink << id;
        else
            plan.toImport << path;
    }
    return plan;
}

// The trees are created with the panel as their parent, so the panel becomes their event filter,
// and are then moved into the scrolled group widget. The blocking drag runs through m_runDrag,
// which DragOut calls.
CCollectionPanel::CCollectionPanel(LibraryContext* context, QWidget* parent)
    : QWidget(parent), m_context(context), m_selected(kAllFiles)
{
    setObjectName(QStringLiteral("collectionPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* groups = new QWidget(scroll);
    scroll->setWidget(groups);
    auto* layout = new QVBoxLayout(groups);
    layout->setContentsMargins(2, 2, 2, 2);
    auto addGroup = [&](const QString& caption, QTreeWidget* tree, int) {
        // The caption is HTML-escaped because the label shows it as rich text in bold.
        auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(caption.toHtmlEscaped()), groups);
        layout->addWidget(label);
        layout->addWidget(tree);
    };
    m_filter = MakeTree("filterTree33000", this);
    m_collections = MakeTree("collectionTree33001", this);
    m_smart = MakeTree("smartTree33002", this);
    for (QTreeWidget* tree : {m_filter, m_collections, m_smart}) {
        tree->setParent(groups);
        connect(tree, &QTreeWidget::itemExpanded, this, &CCollectionPanel::UpdateGroupHeights);
        connect(tree, &QTreeWidget::itemCollapsed, this, &CCollectionPanel::UpdateGroupHeights);
    }
    m_collections->setDropIndicatorShown(true);
    m_runDrag = [](QTreeWidget* source, QMimeData* data) {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    };
    addGroup(tr("筛选"), m_filter, 2);
    addGroup(tr("分类"), m_collections, 3);
    addGroup(tr("智能分类"), m_smart, 2);
    layout->addStretch(1);

    for (QTreeWidget* tree : {m_filter, m_collections, m_smart}) {
        connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem* item) {
            // Ctrl on the chosen item goes back to all files.
            if (DataOf(item) == m_selected && (QApplication::keyboardModifiers() & Qt::ControlModifier)) {
                SelectItemData(kAllFiles);
                Q_EMIT chosen(m_selected);
                return;
            }
            choose(tree, item, true);
        });
        connect(tree, &QTreeWidget::customContextMenuRequested, this,
                [this, tree](const QPoint& at) { showMenu(tree, at); });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree](QTreeWidgetItem* item) {
            // Filter items and special lists do nothing on a double click.
            if (!IsCollection(DataOf(item)) && !IsSmartCollection(DataOf(item)))
                return;
            if (IsSmartCollection(DataOf(item))) {
                // The window edits the chosen smart collection; it knows the item from the click.
                choose(tree, item, DataOf(item) != m_selected);
                Q_EMIT commandRequested(Cmd::EditSmartCollection);
                return;
            }
            choose(tree, item, false);
            RenameChosen();
        });
        // itemChanged also fires while Reload fills the trees; m_filling keeps those signals from
        // being taken as renames.
        connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
            if (!m_filling)
                RenameItem(item, item->text(0));
        });
    }
    Reload();
}

// Rebuilds all three trees, then chooses the previous item again without emitting chosen, or all
// files when that item is gone. Heights are recomputed last because the row counts changed.
void CCollectionPanel::Reload()
{
    m_filling = true;
    const quint32 keep = m_selected;
    m_filter->clear();
    m_collections->clear();
    m_smart->clear();
    auto* all = MakeItem(tr("所有"), kAllFiles, PaneImages::Image(3));
    m_filter->addTopLevelItem(all);
    struct Group
    {
        const char* caption;
        quint32 data;
        int image;
    };
    static const Group groups[] = {
        {QT_TR_NOOP("文档"), 0x30002, 5},     {QT_TR_NOOP("电子表格"), 0x30004, 6},
        {QT_TR_NOOP("演示文稿"), 0x30003, 7}, {QT_TR_NOOP("图片"), 0x30005, 8},
        {QT_TR_NOOP("视频"), 0x30006, 9},     {QT_TR_NOOP("其它"), 0x30007, 10},
    };
    for (const Group& g : groups)
        all->addChild(MakeItem(tr(g.caption), g.data, PaneImages::Image(g.image)));
    all->setExpanded(true);

    // seen stops a collection reached twice through a parent cycle from being added again.
    QSet<int> seen;
    loadCollectionLevel(CTCollections::kTopLevel, nullptr, seen, 0);
    m_collections->expandAll();

    const QIcon smartIcon = PaneImages::Image(4);
    m_smart->addTopLevelItem(MakeItem(tr("属性不完整"), kIncompleteProperties, PaneImages::Image(11)));
    m_smart->addTopLevelItem(MakeItem(tr("上一次修改"), kLastModified, PaneImages::Image(12)));
    m_smart->addTopLevelItem(MakeItem(tr("最后添加"), kLastAdded, PaneImages::Image(13)));
    if (m_context) {
        CTSmartColl smart(m_context);
        if (smart.SelectAll()) {
            while (smart.rowLoaded()) {
                // Each stored smart collection becomes an editable item whose value is
                // kSmartCollectionBase plus its id.
                auto* item = MakeItem(smart.Name, kSmartCollectionBase + quint32(smart.id), smartIcon);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                m_smart->addTopLevelItem(item);
                if (!smart.MoveNext())
                    break;
            }
        }
    }
    m_filling = false;
    if (!SelectItemData(keep))
        SelectItemData(kAllFiles);
    UpdateGroupHeights();
}

// Counts the rows the tree would display, so that it can be sized to show all of them without
// scrolling. Example: a collapsed top item with three children counts 1, and the same item
// expanded counts 4.
int CCollectionPanel::VisibleRows(const QTreeWidget* tree)
{
    int rows = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        // An item counts while every item above it is expanded.
        bool shown = true;
        for (QTreeWidgetItem* up = (*it)->parent(); up && shown; up = up->parent())
            shown = up->isExpanded();
        if (shown)
            ++rows;
    }
    return rows;
}

// Each tree's height is its visible rows times the row height plus a frame on both sides; for
// example, 7 rows of 20 px with a 1 px frame give 142 px.
void CCollectionPanel::UpdateGroupHeights()
{
    // Every group counts in the filter tree's row height, as the pane's rows all look alike.
    const int rowHeight = m_filter->topLevelItemCount() > 0 ? m_filter->sizeHintForRow(0) : 0;
    for (QTreeWidget* tree : {m_filter, m_collections, m_smart})
        tree->setFixedHeight(VisibleRows(tree) * rowHeight + 2 * tree->frameWidth());
}

// Fills the tree depth first. The children of parent are read into memory and the table object is
// destroyed before recursing, so only one CTCollections exists at a time. Each level is sorted by
// name after it is filled, and filling stops silently past kMostDepth or when a query fails.
void CCollectionPanel::loadCollectionLevel(int parent, QTreeWidgetItem* under, QSet<int>& seen, int depth)
{
    if (!m_context || !m_context->database || depth > kMostDepth)
        return;
    struct Row
    {
        int id;
        QString name;
    };
    QList<Row> rows;
    {
        CTCollections collections(m_context->database);
        if (!collections.SelectChildren(parent))
            return;
        while (collections.rowLoaded()) {
            rows.append({collections.id, collections.Name});
            if (!collections.MoveNext())
                break;
        }
    }
    for (const Row& row : rows) {
        // A collection met twice (a parent cycle) is shown once.
        if (seen.contains(row.id))
            continue;
        seen.insert(row.id);
        // A collection's value is its id plus kCollectionOffset. The item is editable for renames
        // and drop-enabled for file drops.
        auto* item = MakeItem(row.name, quint32(row.id) + kCollectionOffset,
                              PaneImages::Image(PaneImages::CollectionImage(row.name)));
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
        if (under)
            under->addChild(item);
        else
            m_collections->addTopLevelItem(item);
        loadCollectionLevel(row.id, item, seen, depth + 1);
    }
    if (under)
        under->sortChildren(0, Qt::AscendingOrder);
    else
        m_collections->sortItems(0, Qt::AscendingOrder);
}

// Searches the three trees in order and returns the first item that carries the value.
QTreeWidgetItem* CCollectionPanel::findItem(quint32 itemData) const
{
    for (QTreeWidget* tree : {m_filter, m_collections, m_smart}) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (DataOf(*it) == itemData)
                return *it;
        }
    }
    return nullptr;
}

// Chooses without emitting chosen; returns false when no item carries the value.
bool CCollectionPanel::SelectItemData(quint32 itemData)
{
    QTreeWidgetItem* item = findItem(itemData);
    if (!item)
        return false;
    choose(item->treeWidget(), item, false);
    return true;
}

// Makes item the single chosen one: it clears the other trees, selects the item in its own tree
// and records its value in m_selected. It emits chosen only when notify is set.
void CCollectionPanel::choose(QTreeWidget* tree, QTreeWidgetItem* item, bool notify)
{
    if (!item)
        return;
    // One chosen item across the three trees.
    for (QTreeWidget* other : {m_filter, m_collections, m_smart}) {
        if (other != tree)
            other->clearSelection();
    }
    tree->setCurrentItem(item);
    item->setSelected(true);
    m_selected = DataOf(item);
    if (notify)
        Q_EMIT chosen(m_selected);
}

// Reloads so that the new collection exists in the tree, then chooses it with notification and
// opens its name editor at once.
void CCollectionPanel::AddCollectionToTree(int collectionId)
{
    Reload();
    if (QTreeWidgetItem* item = findItem(quint32(collectionId) + kCollectionOffset)) {
        // A new sub-collection shows the plain picture until the tree is filled again.
        if (item->parent())
            item->setIcon(0, PaneImages::Image(2));
        choose(m_collections, item, true);
        m_collections->scrollToItem(item);
        m_collections->editItem(item, 0);
    }
}

// Opens the inline editor on the chosen item, and the itemChanged that follows commits the name
// through RenameItem. Filter items and special lists are left alone.
void CCollectionPanel::RenameChosen()
{
    QTreeWidgetItem* item = findItem(m_selected);
    if (!item || !(IsCollection(m_selected) || IsSmartCollection(m_selected)))
        return;
    item->treeWidget()->setFocus();
    item->treeWidget()->editItem(item, 0);
}

// Stores a new name for a collection or smart collection, refusing an empty name or one used by
// another item with a warning. A collection rename counts only if the name reads back with the
// same id. The reload is queued because this runs inside the item's itemChanged signal and Reload
// deletes that item. For any other item it returns false without reloading.
bool CCollectionPanel::RenameItem(QTreeWidgetItem* item, const QString& typed)
{
    const quint32 data = DataOf(item);
    const QString name = typed.trimmed();
    bool ok = false;
    if (IsCollection(data) && m_context && m_context->database) {
        CTCollections collections(m_context->database);
        const int id = CollectionId(data);
        // Read the stored name first: it comes back when the new one is refused.
        if (collections.SelectByName(name) && collections.rowLoaded() && collections.id != id) {
            m_context->host->message(tr("已有名为“%1”的分类").arg(name), tr("重命名分类"),
                                     IStoreHost::Warning);
        } else if (name.isEmpty()) {
            m_context->host->message(tr("分类名称不能为空"), tr("重命名分类"), IStoreHost::Warning);
        } else {
            collections.id = id;
            collections.Name = name;
            ok = collections.Rename() && collections.SelectByName(name) && collections.rowLoaded() &&
                 collections.id == id;
            if (!ok)
                m_context->host->message(tr("无法重命名分类"), tr("重命名分类"), IStoreHost::Error);
        }
    } else if (IsSmartCollection(data) && m_context) {
        CTSmartColl smart(m_context);
        // The smart collection id is the distance of the value from kSmartCollectionBase.
        const int id = int(data - kSmartCollectionBase);
        if (name.isEmpty()) {
            m_context->host->message(tr("分类名称不能为空"), tr("重命名分类"), IStoreHost::Warning);
        } else if (smart.SelectByName(name) && smart.rowLoaded() && smart.id != id) {
            m_context->host->message(tr("已有名为“%1”的分类").arg(name), tr("重命名分类"),
                                     IStoreHost::Warning);
        } else if (smart.SelectByID(id) && smart.rowLoaded()) {
            smart.Name = name;
            ok = smart.Rename();
            if (!ok)
                m_context->host->message(tr("无法重命名分类"), tr("重命名分类"), IStoreHost::Error);
        }
    } else {
        return false;
    }
    // The tree shows what the library holds, renamed or not.
    const quint32 keep = m_selected;
    QMetaObject::invokeMethod(
        this,
        [this, keep] {
            Reload();
            SelectItemData(keep);
        },
        Qt::QueuedConnection);
    if (ok)
        Q_EMIT changed();
    return ok;
}

bool CCollectionPanel::RenameItemData(quint32 itemData, const QString& name)
{
    QTreeWidgetItem* item = findItem(itemData);
    return item && RenameItem(item, name);
}

// Deletes the chosen item after the same confirmation DeleteItem asks for.
bool CCollectionPanel::DeleteChosen()
{
    return DeleteItem(findItem(m_selected));
}

// Asks for confirmation, deletes the collection or smart collection, then chooses a replacement
// and reports it. Only those two kinds are deleted; for any other item ok stays false.
bool CCollectionPanel::DeleteItem(QTreeWidgetItem* item)
{
    // Without a library there is nothing to delete, and no host to ask.
    if (!item || !m_context)
        return false;
    const quint32 data = DataOf(item);
    if (m_context->host->ask(tr("您确定要删除 '%1' 分类吗？").arg(item->text(0)), tr("删除分类"),
                             IStoreHost::YesNo, IStoreHost::Question) != IStoreHost::Yes)
        return false;
    bool ok = false;
    if (IsCollection(data) && m_context && m_context->database) {
        CTCollections collections(m_context->database);
        ok = collections.DeleteByID(CollectionId(data));
    } else if (IsSmartCollection(data) && m_context) {
        CTSmartColl smart(m_context);
        ok = smart.DeleteByID(int(data - kSmartCollectionBase));
    }
    if (!ok)
        return false;
    // The previous sibling, else the next one, else all files.
    QTreeWidgetItem* parent = item->parent();
    // The replacement is picked from the item's position before Reload destroys it. Example:
    // deleting the second of three siblings chooses the first, and deleting an only child chooses
    // its parent.
    const int index = parent ? parent->indexOfChild(item) : item->treeWidget()->indexOfTopLevelItem(item);
    auto sibling = [&](int i) -> QTreeWidgetItem* {
        if (i < 0)
            return nullptr;
        return parent ? parent->child(i) : item->treeWidget()->topLevelItem(i);
    };
    QTreeWidgetItem* next = sibling(index - 1);
    if (!next)
        next = sibling(index + 1);
    if (!next)
        next = parent;
    const quint32 nextData = next ? DataOf(next) : kAllFiles;
    // Set before Reload, so Reload keeps this value as the item to choose again.
    m_selected = nextData;
    Reload();
    Q_EMIT chosen(m_selected);
    return true;
}

// Imports new files through the m_import hook, whose result is returned as the count. For a drop
// on a collection, it then links both the known files and the newly imported ones. changed() is
// emitted whenever the drop is accepted.
int CCollectionPanel::DropPaths(const QStringList& paths, quint32 itemData)
{
    const TreeDropPlan plan = PlanTreeDrop(m_context, paths, itemData);
    if (!plan.accepted)
        return 0;
    int added = 0;
    if (!plan.toImport.isEmpty() && m_import)
        added = m_import(plan.toImport);
    if (plan.collectionId > 0 && m_context && m_context->database) {
        QList<int> ids = plan.toLink;
        CTFiles files(m_context);
        // Imported files have ids only after the import, so they are looked up again by path; a
        // path that still has no id is left out.
        for (const QString& path : plan.toImport) {
            const int id = files.FindIDByPath(path);
            if (id > 0)
                ids << id;
        }
        for (int id : ids)
            AddFileToCollection(*m_context->database, plan.collectionId, id);
    }
    Q_EMIT changed();
    return added;
}

// A right-click first chooses the item with notification, so the commands act on it. Every item
// gets the export submenu, and collections and smart collections also get their own actions.
void CCollectionPanel::showMenu(QTreeWidget* tree, const QPoint& at)
{
    QTreeWidgetItem* item = tree->itemAt(at);
    if (!item)
        return;
    choose(tree, item, true);
    const quint32 data = DataOf(item);
    QMenu menu(this);
    if (IsCollection(data)) {
        menu.addAction(tr("删除"), this, [this] { DeleteChosen(); });
        menu.addAction(tr("重命名"), this, [this] { RenameChosen(); });
        menu.addAction(tr("创建子分类"), this, [this] { Q_EMIT commandRequested(Cmd::NewSubCollection); });
    } else if (IsSmartCollection(data)) {
        menu.addAction(tr("删除"), this, [this] { DeleteChosen(); });
        menu.addAction(tr("编辑"), this, [this] { Q_EMIT commandRequested(Cmd::EditSmartCollection); });
        menu.addAction(tr("重命名"), this, [this] { Q_EMIT commandRequested(Cmd::RenameSmartCollection); });
    }
    QMenu* exportMenu = menu.addMenu(tr("导出至"));
    exportMenu->addAction(tr("ZIP 压缩文档"), this, [this] { Q_EMIT commandRequested(Cmd::ExportZip); });
    exportMenu->addAction(tr("文件夹"), this, [this] { Q_EMIT commandRequested(Cmd::ExportFolder); });
    menu.exec(tree->viewport()->mapToGlobal(at));
}

// Otherwise a drop is taken only on empty space or on a collection item.
bool CCollectionPanel::TakesDropAt(QTreeWidget* tree, const QPoint& at) const
{
    // The files of a tree item dragged out come back neither to a tree nor to the list.
    if (m_draggingOut)
        return false;
    QTreeWidgetItem* item = tree->itemAt(at);
    return !item || IsCollection(DataOf(item));
}

// Returns null when there is no database or the item has no files, and then no drag starts.
QMimeData* CCollectionPanel::DragDataFor(quint32 itemData) const
{
    if (!m_context || !m_context->database)
        return nullptr;
    const QStringList paths = FilePathsOfCollectionItem(m_context, itemData);
    return paths.isEmpty() ? nullptr : FilesMimeData(paths);
}

// m_draggingOut is set for the whole drag so that the panel's own trees refuse the drop, and
// draggingOut lets others do the same. The mime data is deleted here only when no drag runs.
void CCollectionPanel::DragOut(QTreeWidget* tree, quint32 itemData)
{
    QMimeData* data = DragDataFor(itemData);
    if (!data || !m_runDrag) {
        delete data;
        return;
    }
    m_draggingOut = true;
    Q_EMIT draggingOut(true);
    m_runDrag(tree, data);
    m_draggingOut = false;
    Q_EMIT draggingOut(false);
}

// Works out whether the event came from one of the three trees or from its viewport; events from
// anything else go to the base filter.
bool CCollectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    QTreeWidget* tree = nullptr;
    bool onViewport = false;
    for (QTreeWidget* t : {m_filter, m_collections, m_smart}) {
        if (watched == t || watched == t->viewport()) {
            tree = t;
            onViewport = watched == t->viewport();
        }
    }
    if (!tree)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Delete on the tree itself deletes its current item, and that key press is
        // consumed.
        if (onViewport || key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier)
            break;
        DeleteItem(tree->currentItem());
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Remembers where a left press began, so that a later move can drag that item's files.
        if (onViewport && mouse->button() == Qt::LeftButton) {
            m_pressTree = tree;
            m_pressAt = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!onViewport || m_pressTree != tree || !(mouse->buttons() & Qt::LeftButton))
            break;
        // Moves shorter than the drag distance are consumed, so the tree never sees them while the
        // button is held.
        if ((mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        QTreeWidgetItem* item = tree->itemAt(m_pressAt);
        // Cleared before the drag runs, so each press starts at most one drag.
        m_pressTree = nullptr;
        if (item)
            DragOut(tree, DataOf(item));
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressTree = nullptr;
        break;
    case QEvent::DragEnter: {
        // Taken by the tree in every case: a drop it refuses must not fall through to the window,
        // which would open the files.
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!onViewport || !drag->mimeData()->hasUrls())
            break;
        drag->setDropAction(TakesDropAt(tree, drag->position().toPoint()) ? drag->proposedAction()
                                                                          : Qt::IgnoreAction);
        drag->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!onViewport || !drag->mimeData()->hasUrls())
            break;
        if (TakesDropAt(tree, drag->position().toPoint()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!onViewport || !drop->mimeData()->hasUrls())
            break;
        const QPoint at = drop->position().toPoint();
        if (!TakesDropAt(tree, at)) {
            drop->ignore();
            return true;
        }
        QStringList paths;
        // Only local files are taken; a drop on empty space has no item, and DataOf gives 0 for
        // it.
        for (const QUrl& url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        DropPaths(paths, DataOf(tree->itemAt(at)));
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
