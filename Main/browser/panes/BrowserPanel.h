#pragma once

#include "store/query/BoundSql.h"
#include "ui/TWKDialogBar.h"

#include <QListView>

#include <array>
#include <memory>

class PaneLoader;
class QComboBox;
struct LibraryContext;

class QStringListModel;

// A value list of the browser pane: a typed character jumps to the first value that starts with
// it; every other key is the list's own. The values are one string list, not an item each: a
// column may hold a value for every file, and a million items take the window's thread a second
// to make and a quarter of one to drop.
class CTWKListCtrl : public QListView
{
    Q_OBJECT
public:
    explicit CTWKListCtrl(QWidget* parent = nullptr);

    int count() const;
    QString Text(int row) const;
    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);
    // The selected rows in order, from the selection's ranges.
    QList<int> SelectedRows() const;
    // The rows anew, none selected.
    void SetValues(const QStringList& rows);

Q_SIGNALS:
    void selectionMoved();
    void selectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringListModel* m_values;
};

// The browser pane: four columns, each a dimension (author, category, ...) and the distinct values
// of that dimension among the files in scope. A column's selection narrows the list and the
// columns to its right. Its controls exist once the pane is initialised.
class CBrowserPanel : public CTWKDialogBar
{
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    // The values a column shows at the pane's first height.
    static constexpr int kShownValues = 6;

    CBrowserPanel(LibraryContext* context, QWidget* parent = nullptr);
    ~CBrowserPanel() override;

    // The collection-tree item whose files are in scope.
    void SetScope(quint32 itemData) { m_scope = itemData; }
    // Refresh reloads the four columns, keeping the selected values that are still there. The
    // values come from a worker; until they arrive a column shows what it had.
    int OnRefresh() override;
    // Four columns side by side, each combo over its list.
    void OnLayout(bool full) override;
    // Values are being read.
    bool Loading() const;
    // Every column back to "- 所有 -".
    void SelectAllItems();
    // One column's condition (empty for "- 所有 -"), and the whole pane's (empty while hidden
    // unless ignoreVisibility).
    BoundSql ColumnCriteria(int column) const;
    BoundSql Criteria(bool ignoreVisibility = false) const;

    QComboBox* Combo(int column) const { return m_combos[size_t(column)]; }
    CTWKListCtrl* List(int column) const { return m_lists[size_t(column)]; }
    int Dimension(int column) const;
    // Chooses the dimension of a column (its values are reloaded).
    void SetDimension(int column, int dimension);
    // Selects the values (texts as shown) in one column, as clicks would.
    void SelectValues(int column, const QStringList& values);

Q_SIGNALS:
    // The selection changed: the window shows the narrowed list. Also sent when reloaded values no
    // longer hold some of the selected ones.
    void selectionChanged();
    // Every column requested so far shows its values.
    void loaded();

protected:
    bool OnInitPanel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void capHeight();
    struct ColumnValues;
    // Reloads the columns from `from` on; columns listed in `reset` lose their selection.
    void loadColumns(int from, int reset = kColumns);
    void applyColumn(const ColumnValues& result);
    // The columns from `from` on show "- 所有 -" alone as selected.
    void selectAllFrom(int from);
    void fillCombo(int column);
    void onSelectionChanged(int column);
    QStringList selectedTexts(int column) const;

    LibraryContext* m_context;
    quint32 m_scope;
    std::array<QComboBox*, kColumns> m_combos{};
    std::array<CTWKListCtrl*, kColumns> m_lists{};
    bool m_loading = false;
    // The first column whose values are still to come (kColumns when none), and whether a result
    // dropped selected values.
    int m_pendingFrom = kColumns;
    int m_pendingReset = kColumns;
    bool m_selectionDropped = false;
    std::unique_ptr<PaneLoader> m_loader;
};
