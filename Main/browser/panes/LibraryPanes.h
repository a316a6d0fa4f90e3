#pragma once

#include <QObject>

class CBrowserPanel;
class CCollectionPanel;
class COutlookBar;
class ILibraryWindow;
class CPreviewPanel;
class CTagsPanel;
class QMainWindow;

// The panes of one library window, made on its dock host and wired to its file list query: the
// collection pane (in the outlook bar) decides the scope, the browser pane narrows it, the tags
// pane counts over it. The browser, tags and preview panes are docks themselves.
class LibraryPanes : public QObject
{
    Q_OBJECT
public:
    LibraryPanes(ILibraryWindow& view, QMainWindow* dockHost);

    // Initialises the three dialog bars (each loads and lays out its controls); false when one
    // of them cannot be.
    bool Initialize();

    COutlookBar* Shortcuts() const { return m_shortcuts; }
    CCollectionPanel* Collections() const { return m_collections; }
    CBrowserPanel* Browser() const { return m_browser; }
    CTagsPanel* Tags() const { return m_tags; }
    CPreviewPanel* Preview() const { return m_preview; }

    // The pane toggles: hiding a pane first clears its selection; the list follows.
    void ToggleBrowser();
    void ToggleTags();
    void TogglePreview();

private:
    void refreshScope();

    ILibraryWindow& m_view;
    COutlookBar* m_shortcuts = nullptr;
    CCollectionPanel* m_collections = nullptr;
    CBrowserPanel* m_browser = nullptr;
    CTagsPanel* m_tags = nullptr;
    CPreviewPanel* m_preview = nullptr;
    // What the file list was last told of the tags pane's rows.
    bool m_listedTags = false;
};
