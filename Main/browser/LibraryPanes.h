#pragma once

#include <QObject>

class CBrowserPanel;
class CCollectionPanel;
class ILibraryWindow;
class CPreviewPanel;
class CTagsPanel;
class QDockWidget;

// The panes of one library window, put into its docks and wired to its file list query: the
// collection pane decides the scope, the browser pane narrows it, the tags pane counts over it.
class LibraryPanes : public QObject
{
    Q_OBJECT
public:
    LibraryPanes(ILibraryWindow& view, QDockWidget* shortcuts, QDockWidget* browser, QDockWidget* tags,
                 QDockWidget* preview);

    CCollectionPanel* Collections() const { return m_collections; }
    CBrowserPanel* Browser() const { return m_browser; }
    CTagsPanel* Tags() const { return m_tags; }
    CPreviewPanel* Preview() const { return m_preview; }
    QDockWidget* BrowserDock() const { return m_browserDock; }
    QDockWidget* TagsDock() const { return m_tagsDock; }
    QDockWidget* PreviewDock() const { return m_previewDock; }

    // The pane toggles: hiding a pane first clears its selection; the list follows.
    void ToggleBrowser();
    void ToggleTags();
    void TogglePreview();

private:
    void refreshScope();

    ILibraryWindow& m_view;
    QDockWidget* m_browserDock;
    QDockWidget* m_tagsDock;
    QDockWidget* m_previewDock;
    CCollectionPanel* m_collections = nullptr;
    CBrowserPanel* m_browser = nullptr;
    CTagsPanel* m_tags = nullptr;
    CPreviewPanel* m_preview = nullptr;
};
