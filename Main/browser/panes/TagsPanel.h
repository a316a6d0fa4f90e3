#pragma once

#include "store/query/BoundSql.h"
#include "ui/TWKDialogBar.h"

#include <QList>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace PaneQueries {
struct TagCount;
struct TagCountMemo;
} // namespace PaneQueries
class PaneLoader;
class QRadioButton;
struct LibraryContext;

// The tags pane's list: a tag and its file count per row, sorted by the column whose header was
// clicked last (a second click reverses the order); the rows themselves come sorted from the pane.
class CTagsListCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CTagsListCtrl(QWidget* parent = nullptr);

    // Sort by name (0) or count (1); the same column again reverses the order.
    void Sort(int column);
    int SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_ascending; }

Q_SIGNALS:
    // The order changed: the rows are to be read again.
    void sortChanged();

private:
    int m_sortColumn = 0;
    bool m_ascending = true;
};

// The tags pane: the tags of the files in scope with their file counts; the selected tags narrow
// the list to files with any of them or with all of them. Its controls exist once the pane is
// initialised.
class CTagsPanel : public CTWKDialogBar
{
    Q_OBJECT
public:
    CTagsPanel(LibraryContext* context, QWidget* parent = nullptr);
    ~CTagsPanel() override;

    // Refresh reloads the rows (Load).
    int OnRefresh() override;
    // The list over the two mode buttons, its name column two thirds of its width.
    void OnLayout(bool full) override;

    // The scope the counts are taken over: a collection-tree item and the browser pane's criteria.
    void SetScope(quint32 itemData, const BoundSql& browserCriteria);
    // Reloads the rows; the selected tags stay selected (by tag id) while they are still listed.
    // The counts come from a worker; until they arrive the list shows what it had.
    void Load();
    // Counts are being read.
    bool Loading() const;
    void ClearSelection();
    QList<int> SelectedTagIds() const;
    void SelectTagIds(const QList<int>& ids);
    bool MatchAll() const;
    void SetMatchAll(bool all);
    // The list has at least one row.
    bool ListsAnyTag() const;
    // The list's criteria for the selection; empty without a selection.
    QString Criteria() const;

    CTagsListCtrl* List() const { return m_list; }

Q_SIGNALS:
    // Also sent when reloaded rows no longer hold some of the selected tags.
    void selectionChanged();
    // The newest counts are shown.
    void loaded();

protected:
    bool OnInitPanel() override;

private:
    void applyRows(const std::vector<PaneQueries::TagCount>& rows, const QList<int>& keep);

    LibraryContext* m_context;
    quint32 m_scope;
    BoundSql m_browserCriteria;
    CTagsListCtrl* m_list = nullptr;
    QRadioButton* m_any = nullptr;
    QRadioButton* m_all = nullptr;
    bool m_loading = false;
    std::unique_ptr<PaneLoader> m_loader;
    // What the counts learnt of the links on the loader's connection; used by its jobs alone, one
    // at a time.
    std::shared_ptr<PaneQueries::TagCountMemo> m_memo;
};
