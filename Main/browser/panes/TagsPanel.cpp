/*
 * Shows the tags of the files in scope with their file counts, and turns the selected tags into
 * list criteria. SetScope stores the scope. Load reads the counts on a PaneLoader worker, using
 * copies of everything it needs, and applyRows fills the list on the widget's thread, reselecting
 * rows by tag id. While the code itself changes the selection, m_loading mutes the list's
 * selection signal, so selectionChanged goes out once per change rather than once per item. The
 * controls exist only after OnInitPanel, which is why most accessors first check isInitialized.
 */
#include "browser/panes/TagsPanel.h"

#include "browser/panes/PaneLoader.h"

#include "store/schema/LibraryDatabase.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/PaneQueries.h"

#include <QHeaderView>
#include <QRadioButton>

namespace {
// Each row keeps its tag id in column 0 under this role; the selection is saved and restored by
// it.
constexpr int kIdRole = Qt::UserRole + 1;
// The list's distance from the pane's sides, and the room under it for the mode buttons.
constexpr int kSide = 15;
constexpr int kBelowList = 75;
} // namespace

CTagsListCtrl::CTagsListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tagsList1082"));
    setColumnCount(2);
    setHeaderLabels({tr("标签"), tr("#")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The sections are clickable and show an indicator, but sorting is never enabled on the
    // widget: a click only moves the indicator and asks for the rows to be read again in the new
    // order.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(0, Qt::AscendingOrder);
    // The pane gives the columns their widths.
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CTagsListCtrl::Sort);
}

void CTagsListCtrl::Sort(int column)
{
    // The click is compared with the previous column: the same column flips the order, and a new
    // one starts ascending.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    else
        m_ascending = true;
    // Any column other than 1 is treated as the name column.
    m_sortColumn = column == 1 ? 1 : 0;
    header()->setSortIndicator(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    Q_EMIT sortChanged();
}

CTagsPanel::CTagsPanel(LibraryContext* context, QWidget* parent)
    : CTWKDialogBar(QStringLiteral("Tags"), parent), m_context(context),
      m_scope(CollectionItemData::kAllFiles)
{
    setObjectName(QStringLiteral("tags"));
    // Without a context or a database no loader is made, and Load then does nothing.
    if (m_context && m_context->database) {
        m_loader = std::make_unique<PaneLoader>(m_context->database->path());
        m_memo = std::make_shared<PaneQueries::TagCountMemo>();
    }
}

bool CTagsPanel::OnInitPanel()
{
    QWidget* area = panel();
    m_list = new CTagsListCtrl(area);
    m_all = new QRadioButton(tr("匹配所有这些标签"), area);
    m_all->setObjectName(QStringLiteral("matchAll1080"));
    m_any = new QRadioButton(tr("匹配任何这些标签"), area);
    m_any->setObjectName(QStringLiteral("matchAny1081"));
    m_any->setChecked(true);
    // Selection changes made by the code set m_loading and are kept out of the signal.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_loading)
            Q_EMIT selectionChanged();
    });
    connect(m_list, &CTagsListCtrl::sortChanged, this, &CTagsPanel::Load);
    for (QRadioButton* radio : {m_all, m_any}) {
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            // A mode switch toggles both buttons, so only the one turning on reports. Without a
            // selected tag the criteria stay empty, so nothing is sent.
            if (on && !m_list->selectedItems().isEmpty())
                Q_EMIT selectionChanged();
        });
    }
    // The list as large as it asks to be, with room for the mode buttons below it.
    const QSize list = m_list->sizeHint();
    area->resize(list.width() + 2 * kSide, list.height() + kBelowList);
    return CTWKDialogBar::OnInitPanel();
}

void CTagsPanel::OnLayout(bool full)
{
    Q_UNUSED(full)
    const int width = panel()->width();
    const int bottom = panel()->height();
    // The mode buttons sit 30 and 60 pixels above the bottom, inside the room kBelowList leaves.
    m_any->setGeometry(QRect(QPoint(kSide, bottom - 30), m_any->sizeHint()));
    m_all->setGeometry(QRect(QPoint(kSide, bottom - 60), m_all->sizeHint()));
    const int listWidth = qMax(0, width - 2 * kSide);
    m_list->setGeometry(kSide, 0, listWidth, qMax(0, bottom - kBelowList));
    // Example: a panel 300 wide gives a list 270 wide, a name column of 180 and a count column of
    // 86, with 4 pixels left unassigned.
    const int nameWidth = listWidth * 2 / 3;
    m_list->setColumnWidth(0, nameWidth);
    m_list->setColumnWidth(1, qMax(0, listWidth - nameWidth - 4));
}

int CTagsPanel::OnRefresh()
{
    Load();
    return 0;
}

CTagsPanel::~CTagsPanel() = default;

bool CTagsPanel::Loading() const
{
    return m_loader && m_loader->Busy();
}

void CTagsPanel::SetScope(quint32 itemData, const BoundSql& browserCriteria)
{
    m_scope = itemData;
    m_browserCriteria = browserCriteria;
}

void CTagsPanel::Load()
{
    // Before initialisation there is no list to fill, so the call returns.
    if (!m_loader || !isInitialized())
        return;
    using Rows = std::vector<PaneQueries::TagCount>;
    const BoundSql scope = PaneQueries::ScopeCondition(m_context, m_scope);
    const BoundSql browserCriteria = m_browserCriteria;
    const int sortColumn = m_list->SortColumn();
    const bool ascending = m_list->Ascending();
    // The worker reads only these values and its own connection.
    auto job = [scope, browserCriteria, sortColumn, ascending, memo = m_memo](CLibraryDatabase& database,
                                                                              QPromise<Rows>& promise) {
        Rows rows;
        // A failed load keeps the rows read before it.
        PaneQueries::LoadTagCounts(database, scope, browserCriteria, sortColumn, ascending, rows, memo.get());
        promise.addResult(std::move(rows));
    };
    // The selection is taken when the rows arrive, so clicks made meanwhile are kept.
    m_loader->Start<Rows>(
        job, [this](const Rows& rows) { applyRows(rows, SelectedTagIds()); }, [this] { Q_EMIT loaded(); });
}

void CTagsPanel::applyRows(const std::vector<PaneQueries::TagCount>& rows, const QList<int>& keep)
{
    // The flag stays set across the clear and the reselection, which both change the selection, so
    // neither sends a signal.
    m_loading = true;
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const PaneQueries::TagCount& row : rows) {
        auto* item = new QTreeWidgetItem(QStringList{row.name, QString::number(row.total)});
        item->setData(0, kIdRole, row.idTag);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    m_list->addTopLevelItems(items);
    qsizetype kept = 0;
    for (QTreeWidgetItem* item : items) {
        if (keep.contains(item->data(0, kIdRole).toInt())) {
            item->setSelected(true);
            ++kept;
        }
    }
    m_loading = false;
    // The list was shown with tags that are no longer there: it follows the kept ones.
    if (kept != keep.size())
        Q_EMIT selectionChanged();
}

void CTagsPanel::ClearSelection()
{
    if (!isInitialized())
        return;
    // Clearing sends no selectionChanged; a caller that needs the signal sends its own.
    m_loading = true;
    m_list->clearSelection();
    m_loading = false;
}

QList<int> CTagsPanel::SelectedTagIds() const
{
    QList<int> ids;
    if (!isInitialized())
        return ids;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->isSelected())
            ids << item->data(0, kIdRole).toInt();
    }
    return ids;
}

void CTagsPanel::SelectTagIds(const QList<int>& ids)
{
    if (!isInitialized())
        return;
    m_loading = true;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        item->setSelected(ids.contains(item->data(0, kIdRole).toInt()));
    }
    m_loading = false;
    // Sent once, after every row is set, even when the selection did not change.
    Q_EMIT selectionChanged();
}

bool CTagsPanel::MatchAll() const
{
    return isInitialized() && m_all->isChecked();
}

void CTagsPanel::SetMatchAll(bool all)
{
    if (isInitialized())
        (all ? m_all : m_any)->setChecked(true);
}

bool CTagsPanel::ListsAnyTag() const
{
    return isInitialized() && m_list->topLevelItemCount() > 0;
}

QString CTagsPanel::Criteria() const
{
    // Empty before initialisation or with neither mode button checked; otherwise the selected ids
    // and the mode go to PaneQueries::TagsCriteria.
    if (!isInitialized() || (!m_all->isChecked() && !m_any->isChecked()))
        return QString();
    return PaneQueries::TagsCriteria(SelectedTagIds(), m_all->isChecked());
}
