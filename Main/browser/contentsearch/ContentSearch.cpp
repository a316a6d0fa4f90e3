/*
 * Gives each library window one content searcher, kept as a child of the window's widget under a
 * fixed object name. ContentSearch reads the candidate files of a collection item and starts the
 * run. When the run finishes, the searcher replaces the file list with the files found and signals
 * how many there were.
 */
#include "browser/contentsearch/ContentSearch.h"

#include "browser/document/LibraryDoc.h"
#include "browser/document/LibraryWindow.h"
#include "browser/filelist/DocumentFileList.h"

#include "browser/document/BrowserHost.h"
#include "command/CommandRouter.h"
#include "store/host/StoreHost.h"
#include "store/tables/ContentSearchFiles.h"

ContentSearcher::ContentSearcher(ILibraryWindow& view, IStoreHost& host)
    : QObject(&view.Widget()), m_view(view), m_host(host), m_run(host, m_cache)
{
    setObjectName(QStringLiteral("contentSearch"));
    connect(&m_run, &ContentSearchRun::finished, this, [this](const QList<int>& matches, bool cancelled) {
        // A cancelled run also shows the files found before the stop.
        showMatches(matches);
        Q_EMIT finished(int(matches.size()), cancelled);
    });
}

ContentSearcher::~ContentSearcher() = default;

ContentSearcher& ContentSearcher::Of(ILibraryWindow& view, IStoreHost& host)
{
    // Only direct children are searched, so each window finds its own searcher, and a new one is
    // made only on first use.
    if (auto* search = view.Widget().findChild<ContentSearcher*>(QStringLiteral("contentSearch"),
                                                                 Qt::FindDirectChildrenOnly))
        return *search;
    return *new ContentSearcher(view, host);
}

bool ContentSearcher::ContentSearch(int scope, const QString& text)
{
    if (m_run.IsRunning() || text.isEmpty() || !m_view.FileList())
        return false;
    const quint32 item = scope == -1 ? m_view.SelectedCollectionItem() : quint32(scope);
    std::vector<ContentSearchFiles::Candidate> files;
    QString error;
    if (!ContentSearchFiles::ReadCandidates(m_view.Document()->Context(), item, files, &error)) {
        // Nothing was replaced yet: the list keeps what it showed.
        if (!error.isEmpty())
            m_host.message(tr("无法读取文件库，搜索未能进行。\n%1").arg(error), tr("高级搜索"),
                           IStoreHost::Error);
        return false;
    }
    return m_run.Start(std::move(files), text);
}

void ContentSearcher::showMatches(const QList<int>& ids)
{
    CDocumentFileList* list = m_view.FileList();
    if (!list)
        return;
    // Updates stay off while the list is rebuilt, so it is never painted half filled; the router
    // is then asked to update the command states.
    list->setUpdatesEnabled(false);
    list->BeginReload();
    ContentSearchFiles::ListFilesById(m_view.Document()->ListSource(), ids);
    list->SetViewMode(m_view.ViewMode());
    list->setUpdatesEnabled(true);
    m_view.Host().commandRouter().requestUpdate();
}

bool ContentSearch(ILibraryWindow& view, IStoreHost& host, int scope, const QString& text)
{
    return ContentSearcher::Of(view, host).ContentSearch(scope, text);
}
