#pragma once

#include "browser/filelist/FileViewMode.h"
#include "browser/filelist/ThumbnailLoader.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class CLibraryDoc;
class FileListReadAhead;

// The file list's rows over the library document's entry array. The model keeps no texts of its
// own: a row's texts are read from the database the first time it is shown (a range at a time)
// and its picture comes from the icon theme, or in the thumbnails view from the worker. The pages
// next to the rows shown are read ahead on a worker; a page it has not read is read here.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using enum FileListView::Mode;
    enum Role
    {
        IdFileRole = Qt::UserRole + 1,
        PathRole,
        CheckedOutRole,
        MissingRole,
        LoadedRole
    };
    static constexpr int kThumbnailSize = 100;
    // Thumbnails kept at once; the rest are made again when their rows come back into view.
    static constexpr int kThumbnailCacheLimit = 1500;
    // Pages read ahead in the direction of the scroll, and behind it.
    static constexpr int kPagesAhead = 24;
    static constexpr int kPagesBehind = 2;

    explicit FileListModel(QObject* parent = nullptr);
    ~FileListModel() override;

    void SetDocument(CLibraryDoc* doc);
    CLibraryDoc* Document() const { return m_doc; }
    // Tells whether a file is checked out to the library's workspace.
    void SetWorkspaceQuery(std::function<bool(int idFile)> query) { m_isInWorkspace = std::move(query); }
    void SetBackground(const QColor& colour);

    int ViewMode() const { return m_mode; }
    // Marks every row not loaded, drops every picture and shows the document's rows anew in
    // the mode; the rows are loaded again as they are shown.
    void SetViewMode(int mode);
    // Before the document's rows are rebuilt: the views forget them until SetViewMode.
    void BeginReload();

    // Loads the rows of first..last that are not loaded yet (the visible range, announced by the
    // views before they paint).
    void CacheHint(int first, int last);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drag and drop: library files leave as their stored paths (link only); files dropped on the
    // list are handed to filesDropped.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::LinkAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    void SetAcceptDrops(bool accept) { m_acceptDrops = accept; }
    bool AcceptsDrops() const { return m_acceptDrops; }

    // The stored paths (the repository copies in repository mode) of the rows, read from the
    // database by id, in row order.
    QStringList StoredPaths(const QList<int>& rows) const;

    ThumbnailLoader& Loader() { return m_loader; }
    // Null without a document.
    FileListReadAhead* ReadAhead() const { return m_readAhead.get(); }
    // Reads of rows' texts made on this thread because no page read ahead had them.
    int ReadsHere() const { return m_readsHere; }
    // Rows whose pictures the worker is still making.
    int PendingThumbnails() const { return int(m_requested.size()); }

Q_SIGNALS:
    void filesDropped(const QStringList& paths);

private:
    void loadRange(int first, int last) const;
    std::vector<int> takeReadAhead(int firstPage, int lastPage) const;
    void requestReadAhead(int first, int last) const;
    QVariant decoration(int row) const;
    void requestThumbnail(int row) const;
    void flushThumbnailRequests();
    void onThumbnailReady(quint64 generation, int idFile, const QImage& image);
    void onThumbnailsDropped(quint64 generation, const QList<int>& ids);
    void rememberThumbnail(int idFile, const QPixmap& pixmap);

    CLibraryDoc* m_doc = nullptr;
    int m_mode = Details;
    bool m_reloading = false;
    bool m_acceptDrops = true;
    QColor m_background = Qt::white;
    std::function<bool(int)> m_isInWorkspace;

    // Icons of the rows whose texts are held, by row.
    mutable QHash<int, QIcon> m_icons;

    std::unique_ptr<FileListReadAhead> m_readAhead;
    mutable int m_readsHere = 0;
    mutable int m_lastFirstPage = 0;
    mutable bool m_scrollingUp = false;

    // Thumbnails by idFile, the most recently made last; ids with no picture of their own.
    ThumbnailLoader m_loader;
    quint64 m_generation = 1;
    QHash<int, QPixmap> m_thumbnails;
    std::list<int> m_thumbnailOrder;
    QSet<int> m_noThumbnail;
    mutable QSet<int> m_requested;
    mutable QList<ThumbnailLoader::Job> m_toRequest;
    mutable bool m_flushQueued = false;
};
