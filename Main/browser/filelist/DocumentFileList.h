#pragma once

#include "browser/filelist/FileListModel.h"

#include <QList>
#include <QWidget>

#include <functional>

class CommandRouter;
class CLibraryDoc;
class QAbstractItemView;
class QHeaderView;
class QItemSelectionModel;
class QListView;
class QMenu;
class QMimeData;
class QStackedLayout;
class QTableView;

// Files handed to other programs by a drag or the clipboard, taken by file managers as a copy.
QMimeData* FilesMimeData(const QStringList& paths);

// The file list of a library view: the document's rows in details, icons or thumbnails, with
// the sortable column header, the keys and context menus of the list, drag and drop of files in
// and out and the clipboard copy.
class CDocumentFileList : public QWidget
{
    Q_OBJECT
public:
    // The Delete and F2 keys and the column menu go through the router.
    explicit CDocumentFileList(CommandRouter& router, QWidget* parent = nullptr);
    ~CDocumentFileList() override;

    void SetDocument(CLibraryDoc* doc);
    CLibraryDoc* Document() const { return m_model->Document(); }
    FileListModel* Model() const { return m_model; }

    int ViewMode() const { return m_model->ViewMode(); }
    // Shows the document's rows anew in the mode (0 details, 1 icons, 2 thumbnails); every row is
    // loaded again as it comes into view.
    void SetViewMode(int mode);
    void BeginReload() { m_model->BeginReload(); }

    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_ascending; }
    // As a click on the column's header does: the sort mark moves and sortChanged follows.
    void Sort(int column, bool ascending);

    // Columns of the details view: width 0 hides a column.
    QHeaderView* Header() const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // The column shown at each position, left to right.
    QList<int> ColumnOrder() const;
    void SetColumnOrder(const QList<int>& order);

    // The selected rows in index order.
    QList<int> SelectedRows() const;
    void SelectRows(const QList<int>& rows);
    void SelectAll();
    QAbstractItemView* CurrentView() const;
    QTableView* DetailsView() const { return m_table; }

    // The selected files' stored paths as a file list: on the clipboard (to be pasted as a copy)
    // or as a drag that offers a link. False when nothing could be handed over.
    bool CopyOrDragFiles(bool toClipboard);

    // Files dropped on the list are taken while this is on (the collection tree turns it off
    // while it drags a collection out).
    void SetAcceptFiles(bool accept) { m_model->SetAcceptDrops(accept); }
    bool AcceptsFiles() const { return m_model->AcceptsDrops(); }

    // The menu of the rows (built by the view), null for none; the column menu is the list's.
    using RowMenuBuilder = std::function<QMenu*(const QList<int>& rows, QWidget* parent)>;
    void SetRowMenuBuilder(RowMenuBuilder builder) { m_rowMenuBuilder = std::move(builder); }
    // Builds the column menu (16 columns and "重置") from the router's actions.
    QMenu* BuildColumnMenu(QWidget* parent) const;

Q_SIGNALS:
    void sortChanged(int column, bool ascending);
    // Enter or a double click on rows.
    void openRequested(const QList<int>& rows);
    // The selection changed and the preview should follow.
    void previewRequested();
    void filesDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContextMenu(QAbstractItemView* view, const QPoint& position);
    void showColumnMenu(const QPoint& globalPosition);
    void onSelectionChanged();

    CommandRouter& m_router;
    FileListModel* m_model;
    QStackedLayout* m_stack;
    QTableView* m_table;
    QListView* m_icons;
    QItemSelectionModel* m_selection;
    int m_sortColumn = 0;
    bool m_ascending = true;
    bool m_notifyPreview = true;
    bool m_sorting = false;
    RowMenuBuilder m_rowMenuBuilder;
};
