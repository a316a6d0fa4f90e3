/*
 * Shows kColumns side-by-side columns, each a combo box that picks a dimension and a list of that
 * dimension's values in the current scope, and turns their selections into one filter expression.
 * Each column's values are loaded under the conditions of every column to its left, so a selection
 * in one column reloads all columns to its right and keeps the selections still present there.
 * Changing a column's dimension reloads that column and the ones after it, and refills the other
 * combos so no dimension appears twice. Row 0 of every list is the all-values entry, and m_loading
 * silences the selection handler while rows are set from code.
 */
#include "BrowserPanel.h"

#include "store/tables/CollectionItemData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/PaneQueries.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>

namespace {

// Month captions are marked for translation here and translated when used; entry month-1 belongs
// to months 1 to 12.
const char* const kMonths[] = {
    QT_TRANSLATE_NOOP("CBrowserPanel", "一月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "二月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "三月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "四月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "五月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "六月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "七月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "八月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "九月"),   QT_TRANSLATE_NOOP("CBrowserPanel", "十月"),
    QT_TRANSLATE_NOOP("CBrowserPanel", "十一月"), QT_TRANSLATE_NOOP("CBrowserPanel", "十二月")};

// Expects month in 1..12 and returns the translated caption, so the shown text follows the current
// language.
QString MonthText(int month)
{
    return QCoreApplication::translate("CBrowserPanel", kMonths[month - 1]);
}

// Reverses MonthText by comparing the text with each translated caption; a text that matches none
// gives -1, which ColumnCriteria then uses as the value.
int MonthNumber(const QString& text)
{
    for (int m = 1; m <= 12; ++m) {
        if (MonthText(m) == text)
            return m;
    }
    return -1;
}

// Looks the code up in the PaneQueries dimension table; an unknown code gives an empty caption.
QString CaptionOf(int dimension)
{
    for (const auto& d : PaneQueries::Dimensions()) {
        if (d.code == dimension)
            return QCoreApplication::translate("CBrowserPanel", d.caption);
    }
    return QString();
}

} // namespace

// Type-to-find: a single printable, non-space character typed without Ctrl or Alt selects the
// first value row whose text starts with it, ignoring case and skipping the all row. For example,
// typing 'b' over All, apple, Banana selects Banana alone. Other keys go to QListWidget, and
// selectionMoved fires only when the current row really changed.
void CBrowserValueList::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typed = text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typed) {
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before)
            Q_EMIT selectionMoved();
        return;
    }
    const QString wanted = text.toLower();
    for (int row = 1; row < count(); ++row) {
        if (item(row)->text().toLower().startsWith(wanted)) {
            // When that row is already the only selection, nothing changes and no signal is sent.
            if (!item(row)->isSelected() || selectedItems().size() != 1) {
                clearSelection();
                setCurrentRow(row);
                item(row)->setSelected(true);
                Q_EMIT selectionMoved();
            }
            break;
        }
    }
    // Accepted even when no row matches, so the typed character is not passed on.
    event->accept();
}

// Builds the widgets in two passes, because fillCombo reads every other combo's current dimension
// and so needs all combos to exist first.
CBrowserPanel::CBrowserPanel(LibraryContext* context, QWidget* parent)
    : QWidget(parent), m_context(context), m_scope(CollectionItemData::kAllFiles)
{
    setObjectName(QStringLiteral("browserPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    static const int initial[kColumns] = {PaneQueries::Category, PaneQueries::Subject, PaneQueries::Author,
                                          PaneQueries::FileType};
    for (int c = 0; c < kColumns; ++c) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("browserCombo%1").arg(c));
        auto* list = new CBrowserValueList(this);
        list->setObjectName(QStringLiteral("browserList%1").arg(c));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_combos[size_t(c)] = combo;
        m_lists[size_t(c)] = list;
        grid->addWidget(combo, 0, c);
        grid->addWidget(list, 1, c);
        grid->setColumnStretch(c, 1);
        // A single provisional entry gives the combo its starting dimension until fillCombo adds
        // the rest.
        combo->addItem(CaptionOf(initial[c]), initial[c]);
    }
    for (int c = 0; c < kColumns; ++c) {
        fillCombo(c);
        QComboBox* combo = m_combos[size_t(c)];
        // A new dimension makes the selections in this column and those to its right meaningless,
        // so they reload with nothing kept. The other combos are then refilled so that the freed
        // dimension is offered again and the new one is withheld.
        connect(combo, &QComboBox::activated, this, [this, c] {
            loadColumn(c, {});
            for (int r = c + 1; r < kColumns; ++r)
                loadColumn(r, {});
            for (int o = 0; o < kColumns; ++o) {
                if (o != c)
                    fillCombo(o);
            }
            Q_EMIT selectionChanged();
        });
        connect(m_lists[size_t(c)], &QListWidget::itemSelectionChanged, this, [this, c] {
            if (!m_loading)
                onSelectionChanged(c);
        });
    }
    // The first load runs left to right, so each column sees the conditions of the columns before
    // it.
    for (int c = 0; c < kColumns; ++c)
        loadColumn(c, {});
}

// The dimension code is the item data of the combo's current entry.
int CBrowserPanel::Dimension(int column) const
{
    return m_combos[size_t(column)]->currentData().toInt();
}

// Rebuilds the combo with every dimension that is not current in another column, then reselects
// the previous dimension, or the first entry when it is now taken. Columns whose combo is still
// null are ignored.
void CBrowserPanel::fillCombo(int column)
{
    QComboBox* combo = m_combos[size_t(column)];
    const int current = combo->currentData().toInt();
    QList<int> taken;
    for (int c = 0; c < kColumns; ++c) {
        if (c != column && m_combos[size_t(c)])
            taken << m_combos[size_t(c)]->currentData().toInt();
    }
    // Keeps the combo from emitting signals while it is cleared and refilled.
    const QSignalBlocker block(combo);
    combo->clear();
    // A dimension is shown by one column at most.
    for (const auto& d : PaneQueries::Dimensions()) {
        if (!taken.contains(d.code))
            combo->addItem(QCoreApplication::translate("CBrowserPanel", d.caption), d.code);
    }
    combo->setCurrentIndex(qMax(0, combo->findData(current)));
}

// Changes a column's dimension from code. Emitting activated by hand runs the same reload path as
// a user's choice, and a dimension the combo does not offer, such as one taken by another column,
// is ignored.
void CBrowserPanel::SetDimension(int column, int dimension)
{
    QComboBox* combo = m_combos[size_t(column)];
    const int index = combo->findData(dimension);
    if (index < 0)
        return;
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Row 0 never counts, so a column showing all values gives an empty list.
QStringList CBrowserPanel::selectedTexts(int column) const
{
    QStringList texts;
    const CBrowserValueList* list = m_lists[size_t(column)];
    for (int row = 1; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            texts << list->item(row)->text();
    }
    return texts;
}

// Loads the column's values filtered by the criteria of every column to its left, then selects
// those entries of keep that are still present, falling back to the all row when none are.
// Example: keep {A, C} with new values {A, B} selects only A.
void CBrowserPanel::loadColumn(int column, const QStringList& keep)
{
    QStringList conditions;
    for (int c = 0; c < column; ++c) {
        const QString criteria = ColumnCriteria(c);
        if (!criteria.isEmpty())
            conditions << criteria;
    }
    const int dimension = Dimension(column);
    QStringList values;
    // A failed load keeps the rows the column had.
    if (!PaneQueries::LoadDimensionValues(m_context, m_scope, conditions, dimension, values))
        return;
    // Month values come back as numbers and are shown as month names; ColumnCriteria turns them
    // back into numbers.
    if (PaneQueries::IsMonthDimension(dimension)) {
        for (QString& value : values)
            value = MonthText(value.toInt());
    }
    // Stops the item selection signals raised while the list is rebuilt from reaching
    // onSelectionChanged.
    m_loading = true;
    CBrowserValueList* list = m_lists[size_t(column)];
    list->clear();
    list->addItem(tr("- 所有 -"));
    list->addItems(values);
    bool any = false;
    for (int row = 1; row < list->count(); ++row) {
        if (keep.contains(list->item(row)->text())) {
            list->item(row)->setSelected(true);
            any = true;
        }
    }
    if (!any)
        list->item(0)->setSelected(true);
    m_loading = false;
}

// Normalises the selection so that something is always selected and the all row is never selected
// together with values. It then reloads every column to the right, keeping what still applies
// there, and reports the change.
void CBrowserPanel::onSelectionChanged(int column)
{
    CBrowserValueList* list = m_lists[size_t(column)];
    // Set because the selection changes below would otherwise re-enter this handler.
    m_loading = true;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        list->item(0)->setSelected(true);
    } else if (selected.size() > 1 && list->item(0)->isSelected()) {
        // "- 所有 -" together with values: the values win.
        list->item(0)->setSelected(false);
    }
    m_loading = false;
    for (int c = column + 1; c < kColumns; ++c)
        loadColumn(c, selectedTexts(c));
    Q_EMIT selectionChanged();
}

// Selects exactly the given values in a column; when none match, onSelectionChanged falls back to
// the all row.
void CBrowserPanel::SelectValues(int column, const QStringList& values)
{
    CBrowserValueList* list = m_lists[size_t(column)];
    m_loading = true;
    list->clearSelection();
    for (int row = 1; row < list->count(); ++row) {
        if (values.contains(list->item(row)->text()))
            list->item(row)->setSelected(true);
    }
    m_loading = false;
    onSelectionChanged(column);
}

// Reloads every column and keeps each selection whose values still exist; column c is loaded after
// the columns to its left, so it uses their fresh selections.
void CBrowserPanel::Refresh()
{
    for (int c = 0; c < kColumns; ++c)
        loadColumn(c, selectedTexts(c));
}

// Resets every list to its all row. Column 0 keeps its rows, while the others reload with no
// conditions left, and no selectionChanged is emitted.
void CBrowserPanel::SelectAllItems()
{
    m_loading = true;
    for (CBrowserValueList* list : m_lists) {
        list->clearSelection();
        if (list->count() > 0)
            list->item(0)->setSelected(true);
    }
    m_loading = false;
    for (int c = 1; c < kColumns; ++c)
        loadColumn(c, {});
}

// Joins the conditions of a column's selected values with "or" in one parenthesised group; the
// result is empty without a database or when no value is selected. Example: author values Li and
// Wang give ( condLi or condWang ).
QString CBrowserPanel::ColumnCriteria(int column) const
{
    if (!m_context || !m_context->database)
        return QString();
    const int dimension = Dimension(column);
    QStringList conditions;
    for (const QString& text : selectedTexts(column)) {
        const QString value =
            PaneQueries::IsMonthDimension(dimension) ? QString::number(MonthNumber(text)) : text;
        const QString condition = PaneQueries::DimensionCondition(*m_context->database, dimension, value);
        if (!condition.isEmpty())
            conditions << condition;
    }
    if (conditions.isEmpty())
        return QString();
    return QStringLiteral("( ") + conditions.join(QStringLiteral(" or ")) + QStringLiteral(" )");
}

// Joins the column groups with "and", for example ((a or b) and (c)). A panel that is hidden in
// its window gives an empty criteria unless ignoreVisibility is set.
QString CBrowserPanel::Criteria(bool ignoreVisibility) const
{
    if (!ignoreVisibility && !isVisibleTo(window()))
        return QString();
    QStringList parts;
    for (int c = 0; c < kColumns; ++c) {
        const QString criteria = ColumnCriteria(c);
        if (!criteria.isEmpty())
            parts << criteria;
    }
    if (parts.isEmpty())
        return QString();
    return QLatin1Char('(') + parts.join(QStringLiteral(" and ")) + QLatin1Char(')');
}
