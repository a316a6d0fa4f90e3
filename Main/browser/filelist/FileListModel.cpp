/*
 * Serves the file list views from the library document's rows and loads a row's texts only when a
 * view announces a range or asks for a row that is not loaded yet. A load first adopts pages the
 * worker has read ahead, waiting briefly for each one. It then reads any rows still missing on
 * this thread and asks the worker for the pages around the view, biased in the scroll direction.
 * Pictures come from a per-row icon cache filled at load time, or in thumbnails mode from a pixmap
 * cache by idFile that the loader fills later, tagged with a generation so replies for an earlier
 * mode are ignored. BeginReload and SetViewMode bracket one model reset, and between them the
 * model shows no rows.
 */
#include "browser/filelist/FileListModel.h"

#include "browser/filelist/ViewWorkspace.h"

#include "browser/document/LibraryDoc.h"
#include "browser/filelist/FileListColumns.h"
#include "browser/filelist/FileListReadAhead.h"
#include "browser/filelist/ThumbnailExtractor.h"
#include "store/tables/RowLoading.h"

#include "browser/filelist/FileSizeText.h"
#include "store/tables/TFiles.h"
#include "ui/OwnDrag.h"

#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// Rows loaded at once when a row is asked for outside any announced range.
constexpr int kLoadBlock = 64;
// How long a page the worker is reading now is waited for before it is read here as well.
constexpr int kWaitForPageMs = 50;

} // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_loader.SetCellSize(kThumbnailSize);
    // Queued, so the slot runs from the event loop and never inside the loader's emit.
    connect(&m_loader, &ThumbnailLoader::thumbnailReady, this, &FileListModel::onThumbnailReady,
            Qt::QueuedConnection);
    connect(&m_loader, &ThumbnailLoader::jobsDropped, this, &FileListModel::onThumbnailsDropped);
}

FileListModel::~FileListModel() = default;

void FileListModel::SetDocument(CLibraryDoc* doc)
{
    beginResetModel();
    // The old read-ahead goes first; a document without a path leaves it null, so every row is
    // then read here.
    m_readAhead.reset();
    m_doc = doc;
    if (doc && !doc->Path().isEmpty())
        m_readAhead = std::make_unique<FileListReadAhead>(doc->Path());
    endResetModel();
}

void FileListModel::SetBackground(const QColor& colour)
{
    m_background = colour;
    m_loader.SetBackground(colour);
}

void FileListModel::BeginReload()
{
    // Repeated calls still open only one reset, which SetViewMode closes.
    if (!m_reloading) {
        beginResetModel();
        m_reloading = true;
    }
}

void FileListModel::SetViewMode(int mode)
{
    // If BeginReload already opened the reset, it is not opened again, so each endResetModel
    // matches exactly one beginResetModel.
    if (!std::exchange(m_reloading, false))
        beginResetModel();
    m_mode = mode;
    // A new generation: pictures still being made for the old rows are not shown.
    ++m_generation;
    m_loader.Cancel();
    m_thumbnails.clear();
    m_thumbnailOrder.clear();
    m_noThumbnail.clear();
    m_requested.clear();
    m_toRequest.clear();
    m_icons.clear();
    // Every row becomes unloaded, so texts and icons are read again for the new mode.
    if (m_doc)
        m_doc->Rows().ForgetAll();
    endResetModel();
}

void FileListModel::CacheHint(int first, int last)
{
    if (!m_doc)
        return;
    // When every row in the range is loaded, only the read-ahead is renewed, so the worker keeps
    // up with the scroll.
    if (RowLoading::AnyRowUnloaded(m_doc->Rows(), first, last))
        loadRange(first, last);
    else
        requestReadAhead(first, last);
}

void FileListModel::loadRange(int first, int last) const
{
    if (!m_doc)
        return;
    FileListRows& rows = m_doc->Rows();
    first = std::max(first, 0);
    last = std::min(last, rows.Count() - 1);
    // An empty document gives last = -1, so nothing is loaded.
    if (first > last)
        return;
    // For a page size of 100, rows 150..420 fall in pages 1..4.
    std::vector<int> written = takeReadAhead(first / FileListRows::kPageSize, last / FileListRows::kPageSize);
    // Only rows still unloaded after adoption are read here; m_readsHere counts calls that read
    // something, not rows.
    const std::vector<int> read = RowLoading::LoadRows(*m_doc, first, last, m_isInWorkspace);
    if (!read.empty()) {
        ++m_readsHere;
        written.insert(written.end(), read.begin(), read.end());
    }
    // Asked after adoption, so the pages just taken are not requested again.
    requestReadAhead(first, last);
    // Details rows get small shell icons; the other modes get large ones.
    const bool small = m_mode == Details;
    for (int row : written) {
        _CTFiles_Entry& entry = *rows.Held(row);
        // imageIndex -1 marks an entry with no icon yet; setting it to the row means the icon is
        // fetched once while the entry is held.
        if (entry.imageIndex == -1) {
            m_icons.insert(row, CThumbnailExtractor::GetShellIcon(small, entry.Path));
            entry.imageIndex = row;
        }
    }
    // Icons go with the texts: those of rows no longer held are dropped.
    if (m_icons.size() > 2 * FileListRows::kPageSize * FileListRows::kMostPages) {
        // The scan only runs past twice the held-page capacity, not on every load.
        for (auto it = m_icons.begin(); it != m_icons.end();) {
            if (rows.Held(it.key()))
                ++it;
            else
                it = m_icons.erase(it);
        }
    }
}

std::vector<int> FileListModel::takeReadAhead(int firstPage, int lastPage) const
{
    std::vector<int> written;
    if (!m_readAhead)
        return written;
    FileListRows& rows = m_doc->Rows();
    std::optional<FileListRows::DataStamp> stamp;
    for (int index = firstPage; index <= lastPage; ++index) {
        if (rows.PageLoaded(index))
            continue;
        // The stamp is read at most once per call, and only if some page still needs rows.
        if (!stamp)
            stamp = FileListRows::Stamp(m_doc->Database());
        std::optional<std::vector<_CTFiles_Entry>> page =
            m_readAhead->Take(rows.Generation(), *stamp, index, kWaitForPageMs);
        // A page the worker could not give within the wait is left to LoadRows.
        if (!page)
            continue;
        const std::vector<int> adopted = rows.Adopt(index, std::move(*page), m_isInWorkspace);
        written.insert(written.end(), adopted.begin(), adopted.end());
    }
    return written;
}

void FileListModel::requestReadAhead(int first, int last) const
{
    const FileListRows& rows = m_doc->Rows();
    if (!m_readAhead || m_reloading || rows.IsEmpty())
        return;
    constexpr int kPage = FileListRows::kPageSize;
    const int firstPage = std::max(first, 0) / kPage;
    const int lastPage = std::min(last, rows.Count() - 1) / kPage;
    const int pages = (rows.Count() - 1) / kPage + 1;
    // The direction only changes when the first page changes: from first page 5 to 3 it turns to
    // up, and repeated hints for page 3 keep it.
    if (firstPage != m_lastFirstPage)
        m_scrollingUp = firstPage < m_lastFirstPage;
    m_lastFirstPage = firstPage;
    std::vector<FileListReadAhead::Job> jobs;
    const auto want = [&](int index) {
        // Pages past either end or already loaded are skipped.
        if (index >= 0 && index < pages && !rows.PageLoaded(index))
            jobs.push_back({index, rows.PageIds(index)});
    };
    // The rows of the pages in view that are not shown yet come first.
    for (int index = firstPage; index <= lastPage; ++index)
        want(index);
    // Scrolling down with pages 10..11 in view asks for 12..35 ahead and then 9 and 8 behind.
    for (int step = 1; step <= kPagesAhead; ++step)
        want(m_scrollingUp ? firstPage - step : lastPage + step);
    for (int step = 1; step <= kPagesBehind; ++step)
        want(m_scrollingUp ? lastPage + step : firstPage - step);
    // Every job of this call goes in one request: the pages in view, then ahead, then behind.
    m_readAhead->Request(rows.Generation(), FileListRows::Stamp(m_doc->Database()), std::move(jobs));
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // While reloading, the views see no rows, so nothing reads the entries being rebuilt.
    return parent.isValid() || !m_doc || m_reloading ? 0 : m_doc->EntryCount();
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FileListColumns::kCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!m_doc || m_reloading || !index.isValid() || index.row() >= m_doc->EntryCount())
        return {};
    const int row = index.row();
    const FileListRows& rows = m_doc->Rows();
    // Id and loaded state are answered without loading the row.
    if (role == IdFileRole)
        return rows.IdAt(row);
    if (role == LoadedRole)
        return rows.IsLoaded(row);
    // Any other role returns nothing and never triggers a load.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::DecorationRole &&
        role != PathRole && role != CheckedOutRole && role != MissingRole)
        return {};
    // A row shown outside an announced range: load it with the rows that follow.
    if (!rows.IsLoaded(row))
        loadRange(row, row + kLoadBlock - 1);
    // The load can still leave the row unloaded; the cell then stays empty.
    if (!rows.IsLoaded(row))
        return {};
    const _CTFiles_Entry& e = *rows.Held(row);
    switch (role) {
    case PathRole:
        return e.Path;
    case CheckedOutRole:
        return e.checkedOut;
    case MissingRole:
        return e.missingFlag == 1;
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        // The checked-out mark is 18 pixels in details and 32 otherwise.
        return e.checkedOut ? WithCheckedOutMark(decoration(row), m_mode == Details ? 18 : 32)
                            : decoration(row);
    case Qt::ToolTipRole:
        return index.column() == 0 ? e.Path : QVariant();
    default:
        break;
    }
    using namespace FileListColumns;
    switch (index.column()) {
    case Name:
        return e.Name;
    case Title:
        return e.Title;
    case Author:
        return e.Author;
    case Subject:
        return e.Subject;
    case Tags:
        return e.tagsText;
    case Collections:
        return e.collectionsText;
    case Type:
        // Columns derived from the file's record stay empty until rowRead is set.
        return e.rowRead ? RowLoading::TypeText(e.Name) : QString();
    case Size:
        return e.rowRead ? ::FormatFileSize(e.sizeHi, e.sizeLo) : QString();
    case Category:
        return e.Category;
    case Path:
        return e.Path;
    case Created:
        return e.rowRead ? RowLoading::UtcDateText(e.createdLo, e.createdHi) : QString();
    case Modified:
        return e.rowRead ? RowLoading::UtcDateText(e.modifiedLo, e.modifiedHi) : QString();
    case Added:
        return e.rowRead ? RowLoading::LocalDateText(e.addedLo, e.addedHi) : QString();
    case Accessed:
        return e.rowRead ? RowLoading::UtcDateText(e.accessedLo, e.accessedHi) : QString();
    case Attributes:
        return e.rowRead ? RowLoading::AttributesText(e.attributes, e.missingFlag) : QString();
    case Comments:
        return e.Comments;
    default:
        return {};
    }
}

QVariant FileListModel::decoration(int row) const
{
    const _CTFiles_Entry& e = *m_doc->Rows().Held(row);
    // In thumbnails mode the cached pixmap wins; otherwise the thumbnail is requested and the
    // shell icon is shown meanwhile.
    if (m_mode == Thumbnails) {
        const auto found = m_thumbnails.constFind(e.idFile);
        if (found != m_thumbnails.constEnd())
            return *found;
        if (!m_noThumbnail.contains(e.idFile))
            requestThumbnail(row);
    }
    const auto icon = m_icons.constFind(row);
    // A null icon falls back to the default one.
    if (icon != m_icons.constEnd() && !icon->isNull())
        return *icon;
    return CThumbnailExtractor::DefaultIcon();
}

void FileListModel::requestThumbnail(int row) const
{
    const _CTFiles_Entry& e = *m_doc->Rows().Held(row);
    // An id stays in m_requested until its picture arrives or its job is dropped, so later paints
    // do not ask again.
    if (m_requested.contains(e.idFile))
        return;
    m_requested.insert(e.idFile);
    m_toRequest.append({e.idFile, e.Path});
    if (!m_flushQueued) {
        m_flushQueued = true;
        // After the paint that asked for them: one request for all rows it showed.
        QTimer::singleShot(0, const_cast<FileListModel*>(this), &FileListModel::flushThumbnailRequests);
    }
}

void FileListModel::flushThumbnailRequests()
{
    m_flushQueued = false;
    if (m_toRequest.isEmpty())
        return;
    // The pending list is emptied before the request, so requests made meanwhile start a new
    // batch.
    const QList<ThumbnailLoader::Job> jobs = std::exchange(m_toRequest, {});
    m_loader.Request(m_generation, jobs);
}

void FileListModel::onThumbnailsDropped(quint64 generation, const QList<int>& ids)
{
    // Dropped jobs of the current generation may be asked for again the next time their rows are
    // drawn.
    if (generation != m_generation)
        return;
    for (int id : ids)
        m_requested.remove(id);
}

void FileListModel::onThumbnailReady(quint64 generation, int idFile, const QImage& image)
{
    // Replies after a mode change or without a document are discarded.
    if (generation != m_generation || m_mode != Thumbnails || !m_doc)
        return;
    m_requested.remove(idFile);
    // A null image puts the id in the no-thumbnail set, so it is not asked for again until
    // SetViewMode clears it.
    if (image.isNull())
        m_noThumbnail.insert(idFile);
    else
        rememberThumbnail(idFile, QPixmap::fromImage(image));
    // The picture goes to the rows of its own file, wherever they are now.
    for (int row : m_doc->Rows().HeldRowsOf(idFile)) {
        const QModelIndex cell = index(row, 0);
        Q_EMIT dataChanged(cell, cell, {Qt::DecorationRole});
    }
}

void FileListModel::rememberThumbnail(int idFile, const QPixmap& pixmap)
{
    // The order records first insertion only: replacing a pixmap does not move it, so eviction
    // goes by age, not by use.
    if (!m_thumbnails.contains(idFile))
        m_thumbnailOrder.push_back(idFile);
    m_thumbnails.insert(idFile, pixmap);
    // At 1501 entries the oldest pixmap made is removed.
    while (int(m_thumbnails.size()) > kThumbnailCacheLimit && !m_thumbnailOrder.empty()) {
        m_thumbnails.remove(m_thumbnailOrder.front());
        m_thumbnailOrder.pop_front();
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return FileListColumns::Caption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Rows can be dragged out; drops are accepted only on the list itself (an invalid index) and
    // only while drops are on.
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    else if (m_acceptDrops)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

QStringList FileListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QStringList FileListModel::StoredPaths(const QList<int>& rows) const
{
    QStringList paths;
    if (!m_doc)
        return paths;
    // Paths are read from the database by id, so unloaded rows give them too; ids not found are
    // skipped.
    CTFiles files(m_doc->Context());
    for (int row : rows) {
        if (row < 0 || row >= m_doc->EntryCount())
            continue;
        if (files.SelectByID(m_doc->Rows().IdAt(row)) && files.rowLoaded())
            paths << files.Path;
    }
    return paths;
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        // A selection gives one index per column, 16 for each row, so rows are kept once each.
        if (index.isValid() && !rows.contains(index.row()))
            rows << index.row();
    }
    // Sorted so the paths follow row order.
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    for (const QString& path : StoredPaths(rows))
        urls << QUrl::fromLocalFile(path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    MarkOwnDrag(*data);
    return data;
}

bool FileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                    const QModelIndex&) const
{
    if (!m_acceptDrops || !data || !data->hasUrls() || action == Qt::IgnoreAction)
        return false;
    const QList<QUrl> urls = data->urls();
    // At least one local file is needed; other URLs are ignored.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool FileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        // Only local files are passed on.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    Q_EMIT filesDropped(paths);
    // The files are added by the library, not moved by the view.
    return false;
}
