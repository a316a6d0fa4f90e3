/*
 * Builds three trees (filters, collections and smart collections) stacked in one scroll area, and
 * keeps a single chosen item across them. Each item carries a quint32 under
 * CCollectionTree::kDataRole. Filter and built-in smart items use fixed codes, collections use
 * their id plus kCollectionOffset, and user smart collections use their id plus
 * kSmartCollectionBase. Reload rebuilds all three trees from the library and restores the previous
 * choice, falling back to all files. Each tree's height is fixed to its visible rows, so the
 * scroll area does the scrolling rather than the trees.
 */
#include "browser/panes/CollectionPanel.h"

#include "browser/panes/PaneImages.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TCollections.h"
#include "store/tables/TSmartColl.h"
#include "ui/NameOrderItems.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace CollectionItemData;

namespace {

// Deeper than any real tree: a damaged library whose parents form a cycle stops here.
constexpr int kMostDepth = 1000;

// The item is returned without a parent; whoever adds it to a tree or under another item then owns
// it.
QTreeWidgetItem* MakeItem(const QString& text, quint32 data, const QIcon& icon)
{
    // Collections sort as the library lists names.
    auto* item = new NameTreeItem(QStringList(text));
    item->setData(0, CCollectionTree::kDataRole, data);
    item->setIcon(0, icon);
    return item;
}

} // namespace

// Adds a collection under parent, named base or, if that is taken, base 2, base 3 and so on, and
// returns its id. It returns -1 without a database, on any failed query or add, or when every name
// tried is taken. Example: with Work and Work 2 present, base Work tries Work, then Work 2, then
// adds Work 3.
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
        // The new id comes from reading the added row back by name.
        if (!collections.SelectByName(name) || !collections.rowLoaded())
            return -1;
        return collections.id;
    }
    return -1;
}

CCollectionPanel::CCollectionPanel(LibraryContext* context, QWidget* parent)
    : QWidget(parent), m_context(context), m_selected(kAllFiles)
{
    setObjectName(QStringLiteral("collectionPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal scroll bar, the groups are held to the pane's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* groups = new QWidget(scroll);
    scroll->setWidget(groups);
    auto* layout = new QVBoxLayout(groups);
    layout->setContentsMargins(2, 2, 2, 2);
    auto addGroup = [&](const QString& caption, QTreeWidget* tree, int) {
        auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(caption.toHtmlEscaped()), groups);
        layout->addWidget(label);
        layout->addWidget(tree);
    };
    m_filter = new CCollectionTree(*this, CCollectionTree::FilterTreeId, context, groups);
    m_collections = new CCollectionTree(*this, CCollectionTree::CollectionTreeId, context, groups);
    m_smart = new CCollectionTree(*this, CCollectionTree::SmartTreeId, context, groups);
    // Expanding or collapsing changes a tree's visible rows, so the fixed heights are recomputed.
    for (QTreeWidget* tree : {m_filter, m_collections, m_smart}) {
        connect(tree, &QTreeWidget::itemExpanded, this, &CCollectionPanel::UpdateGroupHeights);
        connect(tree, &QTreeWidget::itemCollapsed, this, &CCollectionPanel::UpdateGroupHeights);
    }
    // The default runner blocks in QDrag::exec with copy as the only action. The drag is parented
    // to the source tree and takes the mime data.
    m_runDrag = [](QTreeWidget* source, QMimeData* data) {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    };
    addGroup(tr("筛选"), m_filter, 2);
    addGroup(tr("分类"), m_collections, 3);
    addGroup(tr("智能分类"), m_smart, 2);
    layout->addStretch(1);

    Reload();
}

void CCollectionPanel::Reload()
{
    // If this choice's item is gone after the rebuild, the all-files item is chosen instead.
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
    // Captions are marked for translation above and translated as each item is made.
    for (const Group& g : groups)
        all->addChild(MakeItem(tr(g.caption), g.data, PaneImages::Image(g.image)));
    all->setExpanded(true);

    // The set is shared by the whole recursion, so each collection id is placed once in the tree.
    QSet<int> seen;
    loadCollectionLevel(CTCollections::kTopLevel, nullptr, seen, 0);
    m_collections->expandAll();

    const QIcon smartIcon = PaneImages::Image(4);
    m_smart->addTopLevelItem(MakeItem(tr("属性不完整"), kIncompleteProperties, PaneImages::Image(11)));
    m_smart->addTopLevelItem(MakeItem(tr("上一次修改"), kLastModified, PaneImages::Image(12)));
    m_smart->addTopLevelItem(MakeItem(tr("最后添加"), kLastAdded, PaneImages::Image(13)));
    // User smart collections follow the three built-in ones and are editable so they can be
    // renamed in place. A failed SelectAll leaves only the built-ins.
    if (m_context) {
        CTSmartColl smart(m_context);
        if (smart.SelectAll()) {
            while (smart.rowLoaded()) {
                auto* item = MakeItem(smart.Name, kSmartCollectionBase + quint32(smart.id), smartIcon);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                m_smart->addTopLevelItem(item);
                if (!smart.MoveNext())
                    break;
            }
        }
    }
    if (!SelectItemData(keep))
        SelectItemData(kAllFiles);
    // Heights come last because they depend on the rows now visible.
    UpdateGroupHeights();
}

// Counts items whose ancestors are all expanded; a top-level item always counts. Example: a
// collapsed parent with three children counts 1, and counts 4 once expanded.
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

void CCollectionPanel::UpdateGroupHeights()
{
    // Every group counts in the filter tree's row height, as the pane's rows all look alike.
    const int rowHeight = m_filter->topLevelItemCount() > 0 ? m_filter->sizeHintForRow(0) : 0;
    for (QTreeWidget* tree : {m_filter, m_collections, m_smart})
        tree->setFixedHeight(VisibleRows(tree) * rowHeight + 2 * tree->frameWidth());
}

// Works depth-first: each child is added and its own children loaded before the next sibling, then
// this level is sorted by name. Collection items accept drops and in-place renames.
void CCollectionPanel::loadCollectionLevel(int parent, QTreeWidgetItem* under, QSet<int>& seen, int depth)
{
    // Past kMostDepth levels nothing more is loaded, so deeper collections are left out.
    if (!m_context || !m_context->database || depth > kMostDepth)
        return;
    const QList<CTCollections::Child> rows = CTCollections(m_context->database).Children(parent);
    for (const CTCollections::Child& row : rows) {
        // A collection met twice (a parent cycle) is shown once.
        if (seen.contains(row.id))
            continue;
        seen.insert(row.id);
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

QTreeWidgetItem* CCollectionPanel::findItem(quint32 itemData) const
{
    // Trees are searched in filter, collection, smart order; the first match wins, and null means
    // no tree holds the data.
    for (CCollectionTree* tree : {m_filter, m_collections, m_smart}) {
        if (QTreeWidgetItem* item = tree->FindItem(itemData))
            return item;
    }
    return nullptr;
}

bool CCollectionPanel::SelectItemData(quint32 itemData, bool refresh)
{
    QTreeWidgetItem* item = findItem(itemData);
    // The current choice is left unchanged when no item has that data.
    if (!item)
        return false;
    SelectItem(item, refresh);
    return true;
}

void CCollectionPanel::SelectItem(QTreeWidgetItem* item, bool refresh)
{
    // Items not in a tree are ignored.
    if (!item || !item->treeWidget())
        return;
    QTreeWidget* tree = item->treeWidget();
    // One chosen item across the three trees.
    for (QTreeWidget* other : {m_filter, m_collections, m_smart}) {
        if (other != tree)
            other->clearSelection();
    }
    tree->setCurrentItem(item);
    item->setSelected(true);
    m_selected = CCollectionTree::DataOf(item);
    // Without refresh the choice is recorded, but chosen is not emitted.
    if (refresh)
        Q_EMIT chosen(m_selected);
}

void CCollectionPanel::clicked(QTreeWidgetItem* item, bool ctrl)
{
    // Ctrl-clicking the chosen item returns to all files; any other click chooses the item. Both
    // emit chosen.
    if (ctrl && CCollectionTree::DataOf(item) == m_selected)
        SelectItemData(kAllFiles, true);
    else
        SelectItem(item, true);
}

void CCollectionPanel::AddCollectionToTree(int collectionId)
{
    // The whole panel is rebuilt so the new collection appears sorted under its parent. It is then
    // chosen and opened for renaming.
    Reload();
    if (QTreeWidgetItem* item = findItem(quint32(collectionId) + kCollectionOffset)) {
        // A new sub-collection shows the plain picture until the tree is filled again.
        if (item->parent())
            item->setIcon(0, PaneImages::Image(2));
        SelectItem(item, true);
        m_collections->RenameInPlace(item);
    }
}

void CCollectionPanel::RunDragOut(CCollectionTree& source, QMimeData* data)
{
    // With no runner nothing takes the data, so it is deleted here.
    if (!m_runDrag) {
        delete data;
        return;
    }
    // While the runner is active the trees refuse dropped files, and draggingOut is emitted both
    // at the start and at the end.
    setDraggingOut(true);
    m_runDrag(&source, data);
    setDraggingOut(false);
}

void CCollectionPanel::setDraggingOut(bool active)
{
    m_draggingOut = active;
    for (CCollectionTree* tree : {m_filter, m_collections, m_smart})
        tree->SetAcceptFiles(!active);
    Q_EMIT draggingOut(active);
}
