/*
 * A pane listing tags with their file counts, with two radio buttons choosing whether the selected
 * tags must all match or whether any may. Load reads the counts for the stored scope, browser
 * criteria and sort order, rebuilds the list and reselects tags by id. Criteria turns the
 * selection and the match mode into a condition. m_loading is raised around each change the code
 * makes itself, so selectionChanged reports only the user's picks; SelectTagIds is the exception
 * and emits once at its end. SetScope only stores its values, which take effect at the next Load.
 */
#include "TagsPanel.h"

#include "store/tables/CollectionItemData.h"
#include "store/tables/PaneQueries.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column 0 of each item carries its tag id under this role; the selection is kept and returned by
// it.
constexpr int kIdRole = Qt::UserRole + 1;
}

CTagsPanel::CTagsPanel(LibraryContext* context, QWidget* parent)
    : QWidget(parent), m_context(context), m_scope(CollectionItemData::kAllFiles)
{
    setObjectName(QStringLiteral("tagsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("tagsList1082"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("标签"), tr("#")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(0, Qt::AscendingOrder);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);
    m_all = new QRadioButton(tr("匹配所有这些标签"), this);
    m_all->setObjectName(QStringLiteral("matchAll1080"));
    m_any = new QRadioButton(tr("匹配任何这些标签"), this);
    m_any->setObjectName(QStringLiteral("matchAny1081"));
    m_any->setChecked(true);
    layout->addWidget(m_all);
    layout->addWidget(m_any);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_loading)
            Q_EMIT selectionChanged();
    });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    for (QRadioButton* radio : {m_all, m_any}) {
        // Both buttons emit toggled on a switch, so only the one turned on reports; with no tag
        // selected, the mode changes nothing.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_list->selectedItems().isEmpty())
                Q_EMIT selectionChanged();
        });
    }
    Load();
}

void CTagsPanel::SetScope(quint32 itemData, const QString& browserCriteria)
{
    m_scope = itemData;
    m_browserCriteria = browserCriteria;
}

void CTagsPanel::Load()
{
    // Taken before the list is cleared; a kept tag that is absent from the new rows simply drops
    // out of the selection.
    const QList<int> keep = SelectedTagIds();
    std::vector<PaneQueries::TagCount> rows;
    // A failed load keeps the rows read before it.
    PaneQueries::LoadTagCounts(m_context, m_scope, m_browserCriteria, m_sortColumn, m_ascending, rows);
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
    for (QTreeWidgetItem* item : items) {
        if (keep.contains(item->data(0, kIdRole).toInt()))
            item->setSelected(true);
    }
    m_loading = false;
}

void CTagsPanel::ClearSelection()
{
    m_loading = true;
    m_list->clearSelection();
    m_loading = false;
}

QList<int> CTagsPanel::SelectedTagIds() const
{
    QList<int> ids;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->isSelected())
            ids << item->data(0, kIdRole).toInt();
    }
    return ids;
}

void CTagsPanel::SelectTagIds(const QList<int>& ids)
{
    m_loading = true;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        item->setSelected(ids.contains(item->data(0, kIdRole).toInt()));
    }
    m_loading = false;
    Q_EMIT selectionChanged();
}

bool CTagsPanel::MatchAll() const
{
    return m_all->isChecked();
}

void CTagsPanel::SetMatchAll(bool all)
{
    (all ? m_all : m_any)->setChecked(true);
}

QString CTagsPanel::Criteria() const
{
    // Neither button checked gives no condition.
    if (!m_all->isChecked() && !m_any->isChecked())
        return QString();
    return PaneQueries::TagsCriteria(SelectedTagIds(), m_all->isChecked());
}

void CTagsPanel::SortBy(int column)
{
    // Clicking the sorted column again flips the order, and another column starts ascending. Any
    // column other than 1 sorts by column 0, and the order comes from the reload's query, not from
    // the widget.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    else
        m_ascending = true;
    m_sortColumn = column == 1 ? 1 : 0;
    m_list->header()->setSortIndicator(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    Load();
}
