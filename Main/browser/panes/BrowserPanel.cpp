#include "browser/panes/BrowserPanel.h"

#include "browser/panes/PaneLoader.h"

#include "store/schema/LibraryDatabase.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/PaneQueries.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QStringListModel>

#include <algorithm>

namespace {

const char* const kMonths[] = {
    QT_TRANSLATE_NOOP("CBrowserPanel", "一月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "二月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "三月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "四月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "五月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "六月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "七月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "八月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "九月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "十月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "十一月"), QT_TRANSLATE_NOOP("CBrowserPanel", "十二月")};

QString MonthText(int month)
{
    return QCoreApplication::translate("CBrowserPanel", kMonths[month - 1]);
}

int MonthNumber(const QString& text)
{
    for (int m = 1; m <= 12; ++m) {
        if (MonthText(m) == text)
            return m;
    }
    return -1;
}

QString CaptionOf(int dimension)
{
    for (const auto& d : PaneQueries::Dimensions()) {
        if (d.code == dimension)
            return QCoreApplication::translate("CBrowserPanel", d.caption);
    }
    return QString();
}

} // namespace

struct CBrowserPanel::ColumnValues
{
    int column = 0;
    bool ok = false;
    // As stored (month numbers for the month dimensions).
    QStringList values;
    QStringList kept;
    // The rows of the kept values in the column's list.
    QList<int> keptRows;
    bool dropped = false;
};

CTWKListCtrl::CTWKListCtrl(QWidget* parent) : QListView(parent), m_values(new QStringListModel(this))
{
    setModel(m_values);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CTWKListCtrl::selectionChanged);
}

int CTWKListCtrl::count() const
{
    return m_values->rowCount();
}

QString CTWKListCtrl::Text(int row) const
{
    return m_values->index(row).data(Qt::DisplayRole).toString();
}

bool CTWKListCtrl::IsSelected(int row) const
{
    return selectionModel()->isSelected(m_values->index(row));
}

void CTWKListCtrl::SetSelected(int row, bool selected)
{
    selectionModel()->select(m_values->index(row),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QList<int> CTWKListCtrl::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CTWKListCtrl::SetValues(const QStringList& rows)
{
    m_values->setStringList(rows);
}

void CTWKListCtrl::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typed = text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typed) {
        const int before = currentIndex().row();
        QListView::keyPressEvent(event);
        if (currentIndex().row() != before)
            Q_EMIT selectionMoved();
        return;
    }
    const QString wanted = text.toLower();
    for (int row = 1; row < count(); ++row) {
        if (Text(row).toLower().startsWith(wanted)) {
            if (!IsSelected(row) || selectionModel()->selectedIndexes().size() != 1) {
                clearSelection();
                setCurrentIndex(m_values->index(row));
                SetSelected(row, true);
                Q_EMIT selectionMoved();
            }
            break;
        }
    }
    event->accept();
}

CBrowserPanel::CBrowserPanel(LibraryContext* context, QWidget* parent)
    : CTWKDialogBar(QStringLiteral("Browser"), parent), m_context(context),
      m_scope(CollectionItemData::kAllFiles)
{
    setObjectName(QStringLiteral("browser"));
    if (m_context && m_context->database)
        m_loader = std::make_unique<PaneLoader>(m_context->database->path());
    if (parent)
        parent->installEventFilter(this);
    connect(this, &QDockWidget::topLevelChanged, this, &CBrowserPanel::capHeight);
}

bool CBrowserPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        capHeight();
    return CTWKDialogBar::eventFilter(watched, event);
}

void CBrowserPanel::capHeight()
{
    // Docked, the pane takes at most a third of the window's height: the file list keeps the rest.
    const QWidget* host = parentWidget();
    if (isFloating() || !host)
        setMaximumHeight(QWIDGETSIZE_MAX);
    else
        setMaximumHeight(qMax(minimumSizeHint().height(), host->height() / 3));
}

bool CBrowserPanel::OnInitPanel()
{
    QWidget* area = panel();
    static const int initial[kColumns] = {PaneQueries::Category, PaneQueries::Subject, PaneQueries::Author,
                                          PaneQueries::FileType};
    for (int c = 0; c < kColumns; ++c) {
        auto* combo = new QComboBox(area);
        combo->setObjectName(QStringLiteral("browserCombo%1").arg(c));
        auto* list = new CTWKListCtrl(area);
        list->setObjectName(QStringLiteral("browserList%1").arg(c));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A column may list a value for every file of a large library: one line of text each, so
        // no row is measured on its own.
        list->setUniformItemSizes(true);
        // Until its values come a column offers "- 所有 -" alone.
        list->SetValues({tr("- 所有 -")});
        list->SetSelected(0, true);
        m_combos[size_t(c)] = combo;
        m_lists[size_t(c)] = list;
        combo->addItem(CaptionOf(initial[c]), initial[c]);
    }
    for (int c = 0; c < kColumns; ++c) {
        fillCombo(c);
        QComboBox* combo = m_combos[size_t(c)];
        connect(combo, &QComboBox::activated, this, [this, c] {
            // The column's old values mean nothing under its new dimension, and the columns to its
            // right lose their selection: the list is read again at once with what stays selected.
            m_lists[size_t(c)]->SetValues({tr("- 所有 -")});
            selectAllFrom(c);
            loadColumns(c, c);
            for (int o = 0; o < kColumns; ++o) {
                if (o != c)
                    fillCombo(o);
            }
            Q_EMIT selectionChanged();
        });
        connect(m_lists[size_t(c)], &CTWKListCtrl::selectionChanged, this, [this, c] {
            if (!m_loading)
                onSelectionChanged(c);
        });
    }
    // Four lists side by side under their combos, each a few values tall: a list's own size hint
    // took 40 % of a maximised window at a scale of 1.5 and left the file list six rows.
    CTWKListCtrl* first = m_lists[0];
    const int row = qMax(first->sizeHintForRow(0), first->fontMetrics().height());
    area->resize(kColumns * first->sizeHint().width(),
                 m_combos[0]->sizeHint().height() + kShownValues * row + 2 * first->frameWidth());
    return CTWKDialogBar::OnInitPanel();
}

void CBrowserPanel::OnLayout(bool full)
{
    Q_UNUSED(full)
    const int width = qMax(0, panel()->width());
    const int height = panel()->height();
    // The first (width mod 4) columns are a pixel wider, so that the four fill the pane.
    int x = 0;
    for (int c = 0; c < kColumns; ++c) {
        const int columnWidth = width / kColumns + (c < width % kColumns ? 1 : 0);
        QComboBox* combo = m_combos[size_t(c)];
        const int comboHeight = combo->sizeHint().height();
        combo->setGeometry(x, 0, columnWidth, comboHeight);
        m_lists[size_t(c)]->setGeometry(x, comboHeight, columnWidth, qMax(0, height - comboHeight));
        x += columnWidth;
    }
}

CBrowserPanel::~CBrowserPanel() = default;

bool CBrowserPanel::Loading() const
{
    return m_loader && m_loader->Busy();
}

int CBrowserPanel::Dimension(int column) const
{
    const QComboBox* combo = m_combos[size_t(column)];
    return combo ? combo->currentData().toInt() : 0;
}

void CBrowserPanel::fillCombo(int column)
{
    QComboBox* combo = m_combos[size_t(column)];
    const int current = combo->currentData().toInt();
    QList<int> taken;
    for (int c = 0; c < kColumns; ++c) {
        if (c != column && m_combos[size_t(c)])
            taken << m_combos[size_t(c)]->currentData().toInt();
    }
    const QSignalBlocker block(combo);
    combo->clear();
    // A dimension is shown by one column at most.
    for (const auto& d : PaneQueries::Dimensions()) {
        if (!taken.contains(d.code))
            combo->addItem(QCoreApplication::translate("CBrowserPanel", d.caption), d.code);
    }
    combo->setCurrentIndex(qMax(0, combo->findData(current)));
}

void CBrowserPanel::SetDimension(int column, int dimension)
{
    QComboBox* combo = m_combos[size_t(column)];
    const int index = combo ? combo->findData(dimension) : -1;
    if (index < 0)
        return;
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

QStringList CBrowserPanel::selectedTexts(int column) const
{
    // From the selection's ranges, in row order: a column may hold a value for every file, and
    // asking each row whether it is selected costs a pass over a million rows at every click.
    const CTWKListCtrl* list = m_lists[size_t(column)];
    QStringList texts;
    for (int row : list->SelectedRows()) {
        if (row > 0)
            texts << list->Text(row);
    }
    return texts;
}

void CBrowserPanel::loadColumns(int from, int reset)
{
    if (!m_loader || !isInitialized())
        return;
    // A load still under way is taken over: its columns are read again with the new request.
    if (m_pendingFrom < kColumns) {
        from = qMin(from, m_pendingFrom);
        reset = qMin(reset, m_pendingReset);
    }
    m_pendingFrom = from;
    m_pendingReset = reset;
    if (from >= kColumns)
        return;
    QList<BoundSql> conditions;
    for (int c = 0; c < from; ++c) {
        const BoundSql criteria = ColumnCriteria(c);
        if (!criteria.isEmpty())
            conditions << criteria;
    }
    std::array<int, kColumns> dimensions{};
    std::array<QStringList, kColumns> keep;
    for (int c = from; c < kColumns; ++c) {
        dimensions[size_t(c)] = Dimension(c);
        if (c >= reset)
            continue;
        for (const QString& text : selectedTexts(c)) {
            keep[size_t(c)] << (PaneQueries::IsMonthDimension(dimensions[size_t(c)])
                                    ? QString::number(MonthNumber(text))
                                    : text);
        }
    }
    const BoundSql scope = PaneQueries::ScopeCondition(m_context, m_scope);
    // Columns that keep no selection narrow none to their right: when the files are narrowed, one
    // walk over them gives the values of all of them. The whole library's come faster through the
    // indexes, a column at a time.
    bool together = (!scope.isEmpty() || !conditions.isEmpty()) && kColumns - from > 1;
    for (int c = from; c < kColumns - 1; ++c)
        together = together && keep[size_t(c)].isEmpty();
    const std::vector<int> shown(dimensions.begin() + from, dimensions.end());
    together = together && !PaneQueries::DimensionValuesTogetherStatement(scope, conditions, shown).isEmpty();
    // The worker reads only these values and its own connection.
    auto job = [from, scope, conditions, dimensions, keep, together,
                shown](CLibraryDatabase& database, QPromise<ColumnValues>& promise) mutable {
        // The selected values still there are kept; they narrow the columns to the right.
        auto finish = [&](ColumnValues& result) {
            const int c = result.column;
            const int dimension = dimensions[size_t(c)];
            // A failed load keeps the column's rows, so its selection stays as it was.
            for (const QString& value : keep[size_t(c)]) {
                const qsizetype row = result.values.indexOf(value);
                if (!result.ok || row >= 0) {
                    result.kept << value;
                    result.keptRows << int(row) + 1;
                }
            }
            result.dropped = result.kept.size() != keep[size_t(c)].size();
            QList<BoundSql> parts;
            for (const QString& value : result.kept) {
                const BoundSql condition = PaneQueries::DimensionCondition(database, dimension, value);
                if (!condition.isEmpty())
                    parts << condition;
            }
            if (!parts.isEmpty())
                conditions << QStringLiteral("( ") + BoundSql::join(parts, QStringLiteral(" or ")) +
                                  QStringLiteral(" )");
            promise.addResult(result);
        };
        if (together) {
            std::vector<QStringList> values;
            const bool ok =
                PaneQueries::LoadDimensionValuesTogether(database, scope, conditions, shown, values);
            for (int c = from; c < kColumns && !promise.isCanceled(); ++c) {
                ColumnValues result;
                result.column = c;
                result.ok = ok;
                result.values = values[size_t(c - from)];
                finish(result);
            }
            return;
        }
        for (int c = from; c < kColumns && !promise.isCanceled(); ++c) {
            ColumnValues result;
            result.column = c;
            result.ok = PaneQueries::LoadDimensionValues(database, scope, conditions, dimensions[size_t(c)],
                                                         result.values);
            finish(result);
        }
    };
    m_loader->Start<ColumnValues>(
        job, [this](const ColumnValues& result) { applyColumn(result); },
        [this] {
            m_pendingFrom = kColumns;
            const bool dropped = m_selectionDropped;
            m_selectionDropped = false;
            Q_EMIT loaded();
            // The list was shown with values that are no longer there: it follows the kept ones.
            if (dropped)
                Q_EMIT selectionChanged();
        });
}

void CBrowserPanel::applyColumn(const ColumnValues& result)
{
    m_pendingFrom = result.column + 1;
    if (result.dropped)
        m_selectionDropped = true;
    if (!result.ok)
        return;
    const bool month = PaneQueries::IsMonthDimension(Dimension(result.column));
    auto shown = [month](const QString& value) { return month ? MonthText(value.toInt()) : value; };
    m_loading = true;
    CTWKListCtrl* list = m_lists[size_t(result.column)];
    // All rows in one list: a large library gives a column a value for every file.
    QStringList rows;
    rows.reserve(result.values.size() + 1);
    rows << tr("- 所有 -");
    if (month) {
        for (const QString& value : result.values)
            rows << shown(value);
    } else {
        rows << result.values;
    }
    list->SetValues(rows);
    for (int row : result.keptRows)
        list->SetSelected(row, true);
    if (result.keptRows.isEmpty())
        list->SetSelected(0, true);
    m_loading = false;
}

void CBrowserPanel::onSelectionChanged(int column)
{
    CTWKListCtrl* list = m_lists[size_t(column)];
    m_loading = true;
    const QList<int> selected = list->SelectedRows();
    if (selected.isEmpty() && list->count() > 0) {
        list->SetSelected(0, true);
    } else if (selected.size() > 1 && selected.first() == 0) {
        // "- 所有 -" together with values: the values win.
        list->SetSelected(0, false);
    }
    m_loading = false;
    loadColumns(column + 1);
    Q_EMIT selectionChanged();
}

void CBrowserPanel::SelectValues(int column, const QStringList& values)
{
    CTWKListCtrl* list = m_lists[size_t(column)];
    if (!list)
        return;
    m_loading = true;
    list->clearSelection();
    for (int row = 1; row < list->count(); ++row) {
        if (values.contains(list->Text(row)))
            list->SetSelected(row, true);
    }
    m_loading = false;
    onSelectionChanged(column);
}

int CBrowserPanel::OnRefresh()
{
    loadColumns(0);
    return 0;
}

void CBrowserPanel::SelectAllItems()
{
    if (!isInitialized())
        return;
    selectAllFrom(0);
    loadColumns(1, 1);
}

void CBrowserPanel::selectAllFrom(int from)
{
    m_loading = true;
    for (int c = from; c < kColumns; ++c) {
        CTWKListCtrl* list = m_lists[size_t(c)];
        list->clearSelection();
        if (list->count() > 0)
            list->SetSelected(0, true);
    }
    m_loading = false;
}

BoundSql CBrowserPanel::ColumnCriteria(int column) const
{
    if (!m_context || !m_context->database || !isInitialized())
        return BoundSql();
    const int dimension = Dimension(column);
    QList<BoundSql> conditions;
    for (const QString& text : selectedTexts(column)) {
        const QString value =
            PaneQueries::IsMonthDimension(dimension) ? QString::number(MonthNumber(text)) : text;
        const BoundSql condition = PaneQueries::DimensionCondition(*m_context->database, dimension, value);
        if (!condition.isEmpty())
            conditions << condition;
    }
    if (conditions.isEmpty())
        return BoundSql();
    return QStringLiteral("( ") + BoundSql::join(conditions, QStringLiteral(" or ")) + QStringLiteral(" )");
}

BoundSql CBrowserPanel::Criteria(bool ignoreVisibility) const
{
    if (!ignoreVisibility && !isVisibleTo(window()))
        return BoundSql();
    QList<BoundSql> parts;
    for (int c = 0; c < kColumns; ++c) {
        const BoundSql criteria = ColumnCriteria(c);
        if (!criteria.isEmpty())
            parts << criteria;
    }
    if (parts.isEmpty())
        return BoundSql();
    return QStringLiteral("(") + BoundSql::join(parts, QStringLiteral(" and ")) + QStringLiteral(")");
}
