/*
 * Builds a library window's side panes and wires them to its file list. The collection item chosen
 * in the collection pane is the scope that refreshScope hands to the browser and tags panes, and
 * the browser's criteria also narrow what the tags pane counts. The window reads the panes back
 * through the hooks set here when it queries its list. The constructor sets the scope at its end,
 * so Initialize must come after it.
 */
#include "browser/panes/LibraryPanes.h"

#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/document/LibraryWindow.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/panes/BrowserPanel.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/PaneImages.h"
#include "browser/panes/PreviewPanel.h"
#include "browser/panes/TagsPanel.h"

#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "ui/OutlookBar.h"

#include <QLayout>
#include <QMainWindow>

// The object's parent is the window's widget, so it is destroyed with that widget.
LibraryPanes::LibraryPanes(ILibraryWindow& view, QMainWindow* dockHost)
    : QObject(&view.Widget()), m_view(view)
{
    LibraryContext* context = view.Document()->Context();
    m_shortcuts = new COutlookBar(PaneImages::LibraryPage(), dockHost);
    m_shortcuts->setObjectName(QStringLiteral("shortcuts"));
    m_collections = new CCollectionPanel(context, m_shortcuts->page());
    m_shortcuts->page()->layout()->addWidget(m_collections);
    m_browser = new CBrowserPanel(context, dockHost);
    m_tags = new CTagsPanel(context, dockHost);
    m_preview = CPreviewPanel::Install(view, dockHost);

    // Files dropped on a collection go into the document's repository, and the import's result is
    // handed back to the pane.
    m_collections->SetImporter([this](const QStringList& paths) {
        return ImportFilesToRepository(paths, nullptr, m_view.Document()->Repository(), false);
    });
    connect(m_collections, &CCollectionPanel::chosen, this, [this](quint32 data) {
        m_view.SetSelectedCollectionItem(data);
        m_view.RefreshLibraryView();
    });
    // While an item is being dragged out of the collection pane, the file list refuses dropped
    // files; it accepts them again once the drag ends.
    connect(m_collections, &CCollectionPanel::draggingOut, this, [this](bool active) {
        if (m_view.FileList())
            m_view.FileList()->SetAcceptFiles(!active);
    });
    connect(m_collections, &CCollectionPanel::changed, this, [this] { m_view.RefreshLibraryView(); });
    connect(m_collections, &CCollectionPanel::commandRequested, this,
            [this](int id) { m_view.RouteCommand(id); });
    // A click narrows the list; the pane's own values stay as they are.
    connect(m_browser, &CBrowserPanel::selectionChanged, this, [this] {
        // The scope is refreshed first because the tags pane's counts depend on the browser's new
        // criteria.
        refreshScope();
        if (m_tags->isVisible())
            m_tags->Load();
        m_view.LoadFileList();
    });
    connect(m_tags, &CTagsPanel::selectionChanged, this, [this] { m_view.LoadFileList(); });

    ILibraryWindow::Panes& hooks = view.PaneHooks();
    // A hidden pane adds no condition to the list's query.
    hooks.browserCriteria = [this] {
        return m_browser->isVisible() ? m_browser->Criteria(true) : BoundSql();
    };
    hooks.tagsCriteria = [this] { return m_tags->isVisible() ? m_tags->Criteria() : QString(); };
    // Records what the list query was told, so the loaded handler below can tell whether the tags
    // pane has changed since.
    hooks.tagsListed = [this] { return m_listedTags = m_tags->ListsAnyTag(); };
    // The counts arrive after the list was read: a search over all fields that took the tags
    // pane's old state is read again once the pane starts or stops listing tags.
    connect(m_tags, &CTagsPanel::loaded, this, [this] {
        if (m_tags->ListsAnyTag() == m_listedTags)
            return;
        m_listedTags = m_tags->ListsAnyTag();
        IBrowserHost& host = m_view.Host();
        // Only a non-empty search in field 0 depends on the tags pane, so only that case reloads
        // the list.
        if (host.searchField() == 0 && !host.searchText().isEmpty())
            m_view.LoadFileList();
    });
    hooks.refreshBrowser = [this] {
        refreshScope();
        m_browser->Refresh();
    };
    hooks.refreshTags = [this] {
        refreshScope();
        m_tags->Refresh();
    };
    refreshScope();
}

// The panes are initialised in order, and the first failure stops the rest.
bool LibraryPanes::Initialize()
{
    // The scope is set first: each pane's first refresh reads it.
    return m_browser->initialize() && m_tags->initialize() && m_preview->initialize();
}

void LibraryPanes::refreshScope()
{
    const quint32 item = m_view.SelectedCollectionItem();
    m_browser->SetScope(item);
    // While the browser pane is shown, the tags pane counts only what it lets through.
    m_tags->SetScope(item, m_browser->isVisible() ? m_browser->Criteria(true) : BoundSql());
}

void LibraryPanes::ToggleBrowser()
{
    if (m_browser->isVisible()) {
        // Selecting all of the browser's items first means no narrowing is left behind once the
        // pane is hidden.
        m_browser->SelectAllItems();
        m_browser->hide();
    } else {
        m_browser->show();
    }
    m_view.RefreshLibraryView();
}

void LibraryPanes::ToggleTags()
{
    if (m_tags->isVisible()) {
        m_tags->ClearSelection();
        m_tags->hide();
    } else {
        m_tags->show();
    }
    m_view.RefreshLibraryView();
}

void LibraryPanes::TogglePreview()
{
    m_preview->setVisible(!m_preview->isVisible());
    // A hidden pane is not refreshed; it catches up when it is shown again.
    if (m_preview->isVisible())
        m_preview->RefreshPreview();
}
