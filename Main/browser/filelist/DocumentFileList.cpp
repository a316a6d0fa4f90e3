/*
 * Shows a library's file list in two views over one model: a table for details and an icon list
 * for the other modes. They are stacked so that one shows at a time, and they share one selection
 * model. Before painting, each view gives the model the rows it is about to draw, so they load
 * together. The views take file drops from outside and drag the selected rows out as links.
 * CDocumentFileList turns keys, double clicks, header clicks and context menus into signals or
 * router commands. It keeps the sort column, column widths and column order in step with the
 * table's header.
 */
#include "browser/filelist/DocumentFileList.h"

#include "browser/document/LibraryDoc.h"
#include "browser/filelist/FileListColumns.h"

#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "ui/OwnDrag.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTableView>
#include <QUrl>

namespace {

// A view of the list: it announces the rows it is about to paint, so that they are loaded with
// one query, and takes files dropped from outside.
template <class Base> class FileView : public Base
{
public:
    // The view and its viewport both take drops; no drop indicator is drawn, since a drop is
    // handed to the model without a row.
    explicit FileView(FileListModel* model) : m_model(model)
    {
        this->setAcceptDrops(true);
        this->viewport()->setAcceptDrops(true);
        this->setDragEnabled(true);
        this->setDragDropMode(QAbstractItemView::DragDrop);
        this->setDropIndicatorShown(false);
        this->setSelectionMode(QAbstractItemView::ExtendedSelection);
        this->setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The visible range is worked out before each paint; while no row is visible first stays
        // -1 and no hint is sent.
        int first = -1;
        int last = -1;
        visibleRange(first, last);
        if (first >= 0)
            m_model->CacheHint(first, last);
        Base::paintEvent(event);
    }

    // Files are taken here even when refused, so that they never fall through to the window.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Drags without URLs are ignored so that the parent can take them.
        if (!event->mimeData()->hasUrls())
            return event->ignore();
        event->setDropAction(takesDrop(event) ? Qt::CopyAction : Qt::IgnoreAction);
        event->accept();
    }
    // Every move is checked again, so a refused drag shows no drop cursor.
    void dragMoveEvent(QDragMoveEvent* event) override { acceptFiles(event); }
    void dropEvent(QDropEvent* event) override
    {
        if (!takesDrop(event))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Row and column -1 with no parent: the drop is not tied to a place in the list.
        m_model->dropMimeData(event->mimeData(), Qt::CopyAction, -1, -1, QModelIndex());
    }

    // The actions passed in are not used; the rows leave only as a link, and nothing starts
    // without a selected row.
    void startDrag(Qt::DropActions) override
    {
        const QModelIndexList indexes = this->selectionModel()->selectedRows();
        if (indexes.isEmpty())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(m_model->mimeData(indexes));
        drag->exec(Qt::LinkAction, Qt::LinkAction);
    }

private:
    void visibleRange(int& first, int& last) const;

    bool takesDrop(QDropEvent* event) const
    {
        // The list's own rows dropped back on it are not added again.
        return event->source() != this &&
               m_model->canDropMimeData(event->mimeData(), Qt::CopyAction, -1, -1, {});
    }
    void acceptFiles(QDropEvent* event)
    {
        if (!takesDrop(event))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

    FileListModel* m_model;
};

template <> void FileView<QTableView>::visibleRange(int& first, int& last) const
{
    // rowAt gives -1 when no row is at the top, leaving no range. When the rows end above the
    // viewport's bottom edge, the model's last row closes the range.
    first = rowAt(0);
    if (first < 0)
        return;
    last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
}

template <> void FileView<QListView>::visibleRange(int& first, int& last) const
{
    const QRect area = viewport()->rect();
    // A 64 by 64 cell is used when no grid size is set; the scans below step half a cell.
    const QSize grid = gridSize().isValid() ? gridSize() : QSize(64, 64);
    // The rows flow left to right; the first and last cells are found near the corners.
    for (int y = 1; y < qMin(area.height(), grid.height() * 2) && first < 0; y += grid.height() / 2)
        for (int x = 1; x < area.width() && first < 0; x += grid.width() / 2)
            first = indexAt(QPoint(x, y)).row();
    // Example: a 96 by 74 grid steps 48 pixels across and 37 down from the bottom-right corner,
    // over the last two cell heights.
    for (int y = area.height() - 2; y > qMax(0, area.height() - grid.height() * 2) && last < 0;
         y -= grid.height() / 2)
        for (int x = area.width() - 2; x > 0 && last < 0; x -= grid.width() / 2)
            last = indexAt(QPoint(x, y)).row();
    // A first row with no last row found means the visible rows run to the end of the list.
    if (first >= 0 && last < 0)
        last = m_model->rowCount() - 1;
}

} // namespace

CDocumentFileList::CDocumentFileList(CommandRouter& router, QWidget* parent)
    : QWidget(parent), m_router(router), m_model(new FileListModel(this)), m_stack(new QStackedLayout(this)),
      m_table(new FileView<QTableView>(m_model)), m_icons(new FileView<QListView>(m_model))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_table->setModel(m_model);
    m_icons->setModel(m_model);
    m_selection = m_table->selectionModel();
    // setSelectionModel does not delete the icon view's own model, so it is deleted here once both
    // views use the table's.
    QItemSelectionModel* unused = m_icons->selectionModel();
    m_icons->setSelectionModel(m_selection);
    delete unused;

    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(true);
    m_table->setWordWrap(false);
    m_table->setIconSize(QSize(18, 18));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font's height plus 6 pixels, and never under 20.
    m_table->verticalHeader()->setDefaultSectionSize(qMax(20, fontMetrics().height() + 6));
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The indicator starts on column 0, ascending.
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each column takes its initial width; a width of 0 or less hides it through SetColumnWidth.
    for (int c = 0; c < FileListColumns::kCount; ++c)
        SetColumnWidth(c, FileListColumns::kColumns[c].initialWidth);

    m_icons->setViewMode(QListView::IconMode);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    m_icons->setUniformItemSizes(true);
    m_icons->setWordWrap(true);
    // Long names as a file manager shows them: wrapped, the middle left out.
    m_icons->setTextElideMode(Qt::ElideMiddle);
    // The icon view lays items out 500 at a time, so a long list shows before every item is
    // placed.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(500);

    // The table is added first, so it is the page shown until SetViewMode switches.
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_icons);
    m_model->SetBackground(palette().color(QPalette::Base));

    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // While m_sorting is set, a change of the indicator is neither recorded nor reported.
        if (m_sorting)
            return;
        m_sortColumn = column;
        m_ascending = order == Qt::AscendingOrder;
        Q_EMIT sortChanged(m_sortColumn, m_ascending);
    });
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this, header](const QPoint& pos) { showColumnMenu(header->mapToGlobal(pos)); });
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_table), static_cast<QAbstractItemView*>(m_icons)}) {
        view->installEventFilter(this);
        // A double click opens every selected row, not only the one clicked.
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this] { Q_EMIT openRequested(SelectedRows()); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { showContextMenu(view, pos); });
    }
    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            &CDocumentFileList::onSelectionChanged);
    connect(m_model, &FileListModel::filesDropped, this, &CDocumentFileList::filesDropped);
}

CDocumentFileList::~CDocumentFileList() = default;

void CDocumentFileList::SetDocument(CLibraryDoc* doc)
{
    m_model->SetDocument(doc);
}

void CDocumentFileList::SetViewMode(int mode)
{
    // The model takes the new mode before the shown view changes.
    m_model->SetViewMode(mode);
    if (mode == FileListModel::Details) {
        m_stack->setCurrentWidget(m_table);
        return;
    }
    if (mode == FileListModel::Thumbnails) {
        // Thumbnail cells are the icon plus 28 pixels wide and the icon plus two text lines plus
        // 10 high. Example: with a 16-pixel font the small-icon cell is 96 by 74.
        const int cell = FileListModel::kThumbnailSize;
        m_icons->setIconSize(QSize(cell, cell));
        m_icons->setGridSize(QSize(cell + 28, cell + 2 * fontMetrics().height() + 10));
    } else {
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(96, 32 + 2 * fontMetrics().height() + 10));
    }
    // The background follows the icon view's palette.
    m_model->SetBackground(m_icons->palette().color(QPalette::Base));
    m_stack->setCurrentWidget(m_icons);
}

void CDocumentFileList::Sort(int column, bool ascending)
{
    // If the header's handler has already recorded the new column and order, the check below finds
    // them equal, and sortChanged is emitted only once.
    m_table->horizontalHeader()->setSortIndicator(column,
                                                  ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (m_sortColumn != column || m_ascending != ascending) {
        m_sortColumn = column;
        m_ascending = ascending;
        Q_EMIT sortChanged(column, ascending);
    }
}

QHeaderView* CDocumentFileList::Header() const
{
    return m_table->horizontalHeader();
}

int CDocumentFileList::ColumnWidth(int column) const
{
    // A hidden column reports 0, the width that SetColumnWidth takes as hiding, so widths read
    // here can be set back as they are.
    return m_table->isColumnHidden(column) ? 0 : m_table->columnWidth(column);
}

void CDocumentFileList::SetColumnWidth(int column, int width)
{
    if (width <= 0) {
        m_table->setColumnHidden(column, true);
        return;
    }
    m_table->setColumnHidden(column, false);
    m_table->setColumnWidth(column, width);
}

QList<int> CDocumentFileList::ColumnOrder() const
{
    QList<int> order;
    const QHeaderView* header = m_table->horizontalHeader();
    // The logical column at each visual position, left to right.
    for (int visual = 0; visual < header->count(); ++visual)
        order << header->logicalIndex(visual);
    return order;
}

void CDocumentFileList::SetColumnOrder(const QList<int>& order)
{
    QHeaderView* header = m_table->horizontalHeader();
    // An order of the wrong length is ignored; an index out of range stops the loop and keeps the
    // moves made before it.
    if (order.size() != header->count())
        return;
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = order.at(visual);
        if (logical < 0 || logical >= header->count())
            return;
        // Example: [2, 0, 1] moves column 2 to the front, then 0 to second, then 1 to third.
        header->moveSection(header->visualIndex(logical), visual);
    }
}

QList<int> CDocumentFileList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_selection->selectedRows())
        rows << index.row();
    // Rows come back in list order, whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDocumentFileList::SelectRows(const QList<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(m_model->index(row, 0), m_model->index(row, FileListColumns::kCount - 1));
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CDocumentFileList::SelectAll()
{
    // Nothing happens on an empty list.
    if (m_model->rowCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Preview requests are held back while the rows are selected, and one is sent at the end; the
    // router update still runs.
    m_notifyPreview = false;
    m_selection->select(QItemSelection(m_model->index(0, 0),
                                       m_model->index(m_model->rowCount() - 1, FileListColumns::kCount - 1)),
                        QItemSelectionModel::ClearAndSelect);
    m_notifyPreview = true;
    QApplication::restoreOverrideCursor();
    Q_EMIT previewRequested();
}

QAbstractItemView* CDocumentFileList::CurrentView() const
{
    // The table serves Details; the icon view serves every other mode.
    return ViewMode() == FileListModel::Details ? static_cast<QAbstractItemView*>(m_table) : m_icons;
}

void CDocumentFileList::onSelectionChanged()
{
    // The status text's count and the commands that depend on the selection follow it.
    m_router.requestUpdate();
    if (m_notifyPreview)
        Q_EMIT previewRequested();
}

QMimeData* FilesMimeData(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    // File managers take this as a copy, as Explorer takes "Preferred DropEffect" 1.
    QByteArray copied("copy");
    // Example: files /a and /b give "copy", then a line for each file's URL.
    for (const QUrl& url : urls)
        copied += '\n' + url.toEncoded();
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    MarkOwnDrag(*data);
    // The caller owns the new object until the clipboard or a drag takes it.
    return data;
}

bool CDocumentFileList::CopyOrDragFiles(bool toClipboard)
{
    QMimeData* data = FilesMimeData(m_model->StoredPaths(SelectedRows()));
    if (toClipboard) {
        // The clipboard takes ownership of the data.
        QGuiApplication::clipboard()->setMimeData(data);
        return true;
    }
    // The drag starts from the view shown and takes the data; exec returns when the drag ends,
    // offering only a link.
    auto* drag = new QDrag(CurrentView());
    drag->setMimeData(data);
    drag->exec(Qt::LinkAction, Qt::LinkAction);
    return true;
}

bool CDocumentFileList::eventFilter(QObject* watched, QEvent* event)
{
    // Return, Enter, Delete and F2 still reach the view after their signal or command. Only
    // select-all is consumed here, so the view's own select-all does not run as well.
    if (event->type() == QEvent::KeyPress && (watched == m_table || watched == m_icons)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT openRequested(SelectedRows());
        } else if (key->key() == Qt::Key_Delete) {
            m_router.route(Cmd::DeleteFiles);
        } else if (key->key() == Qt::Key_F2) {
            m_router.route(Cmd::RenameFile);
        } else if (key->matches(QKeySequence::SelectAll)) {
            SelectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QMenu* CDocumentFileList::BuildColumnMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    CommandRouter& router = m_router;
    for (int c = 0; c < FileListColumns::kCount; ++c) {
        // The actions belong to the router and are shared, so a text already set is kept; column c
        // toggles through id kToggleFirst + c.
        QAction* action = router.action(FileListColumns::kToggleFirst + c);
        if (action->text().isEmpty())
            action->setText(FileListColumns::Caption(c));
        action->setCheckable(true);
        menu->addAction(action);
    }
    menu->addSeparator();
    QAction* reset = router.action(FileListColumns::kResetColumns);
    if (reset->text().isEmpty())
        reset->setText(tr("重置"));
    menu->addAction(reset);
    // The router brings the actions' states up to date before the menu shows.
    router.updateNow();
    // The menu is parented to parent and left to the caller.
    return menu;
}

void CDocumentFileList::showColumnMenu(const QPoint& globalPosition)
{
    QMenu* menu = BuildColumnMenu(this);
    // The menu deletes itself once closed; popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void CDocumentFileList::showContextMenu(QAbstractItemView* view, const QPoint& position)
{
    const QList<int> rows = SelectedRows();
    // No menu opens without a selected row or a row-menu builder, nor when the builder returns
    // none.
    if (rows.isEmpty() || !m_rowMenuBuilder)
        return;
    QMenu* menu = m_rowMenuBuilder(rows, this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position comes in viewport coordinates, so it is mapped from the viewport.
    menu->popup(view->viewport()->mapToGlobal(position));
}
