/*
 * Builds the collection, browser, tags and preview panes into their docks and wires them to the
 * library window. The collection pane's chosen item sets the scope, the browser narrows it, and
 * the tags pane is scoped by both. Through the window's pane hooks, its file list query asks for
 * their criteria and their refreshes.
 */
#include "browser/LibraryPanes.h"

#include "browser/BrowserPanel.h"
#include "browser/CollectionPanel.h"
#include "browser/DocumentFileList.h"
#include "browser/LibraryDoc.h"
#include "browser/LibraryWindow.h"
#include "browser/PreviewPanel.h"
#include "browser/TagsPanel.h"

#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"

#include <QDockWidget>

LibraryPanes::LibraryPanes(ILibraryWindow& view, QDockWidget* shortcuts, QDockWidget* browser,
                           QDockWidget* tags, QDockWidget* preview)
    : QObject(&view.Widget()), m_view(view), m_browserDock(browser), m_tagsDock(tags), m_previewDock(preview)
{
    LibraryContext* context = view.Document()->Context();
    m_collections = new CCollectionPanel(context, shortcuts);
    shortcuts->setWidget(m_collections);
    m_browser = new CBrowserPanel(context, browser);
    browser->setWidget(m_browser);
    m_tags = new CTagsPanel(context, tags);
    tags->setWidget(m_tags);
    m_preview = CPreviewPanel::Install(view, preview);

    // Files dropped on the collection tree are added to the repository of this window's library.
    m_collections->SetImporter([this](const QStringList& paths) {
        return ImportFilesToRepository(paths, nullptr, m_view.Document()->Repository(), false);
    });
    // The chosen item is stored before the refresh, because the refresh reads it back as the
    // list's scope.
    connect(m_collections, &CCollectionPanel::chosen, this, [this](quint32 data) {
        m_view.SetSelectedCollectionItem(data);
        m_view.RefreshLibraryView();
    });
    // While an item's files are dragged out of the tree, the file list refuses drops, so the same
    // files cannot land back on the list.
    connect(m_collections, &CCollectionPanel::draggingOut, this, [this](bool active) {
        if (m_view.FileList())
            m_view.FileList()->SetAcceptFiles(!active);
    });
    connect(m_collections, &CCollectionPanel::changed, this, [this] { m_view.RefreshLibraryView(); });
    connect(m_collections, &CCollectionPanel::commandRequested, this,
            [this](int id) { m_view.RouteCommand(id); });
    // A click narrows the list; the pane's own values stay as they are.
    connect(m_browser, &CBrowserPanel::selectionChanged, this, [this] {
        refreshScope();
        // A hidden tags pane is only rescoped; its counts are loaded when it is shown.
        if (m_tagsDock->isVisible())
            m_tags->Load();
        m_view.LoadFileList();
    });
    connect(m_tags, &CTagsPanel::selectionChanged, this, [this] { m_view.LoadFileList(); });

    ILibraryWindow::Panes& hooks = view.PaneHooks();
    // A hidden pane gives empty criteria, so it narrows nothing.
    hooks.browserCriteria = [this] {
        return m_browserDock->isVisible() ? m_browser->Criteria(true) : BoundSql();
    };
    hooks.tagsCriteria = [this] { return m_tagsDock->isVisible() ? m_tags->Criteria() : QString(); };
    hooks.refreshBrowser = [this] {
        refreshScope();
        m_browser->Refresh();
    };
    hooks.refreshTags = [this] {
        refreshScope();
        m_tags->Load();
    };
    refreshScope();
}

void LibraryPanes::refreshScope()
{
    const quint32 item = m_view.SelectedCollectionItem();
    m_browser->SetScope(item);
    // The tags count over the chosen item, further narrowed by the browser only while the browser
    // is shown.
    m_tags->SetScope(item, m_browserDock->isVisible() ? m_browser->Criteria(true) : BoundSql());
}

void LibraryPanes::ToggleBrowser()
{
    if (m_browserDock->isVisible()) {
        // Selecting every item clears the browser's narrowing before it is hidden.
        m_browser->SelectAllItems();
        m_browserDock->hide();
    } else {
        m_browserDock->show();
    }
    m_view.RefreshLibraryView();
}

void LibraryPanes::ToggleTags()
{
    if (m_tagsDock->isVisible()) {
        m_tags->ClearSelection();
        m_tagsDock->hide();
    } else {
        m_tagsDock->show();
    }
    m_view.RefreshLibraryView();
}

void LibraryPanes::TogglePreview()
{
    m_previewDock->setVisible(!m_previewDock->isVisible());
    // The preview is refreshed only when it has just been shown.
    if (m_previewDock->isVisible())
        m_preview->RefreshPreview();
}
