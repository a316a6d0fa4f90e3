#pragma once

#include "browser/FileListColumns.h"
#include "browser/FileViewMode.h"
#include "store/query/BoundSql.h"
#include "store/tables/CollectionItemData.h"

#include "command/CommandTarget.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class CDocumentFileList;
class IBrowserHost;
class IStoreHost;
class CLibraryDoc;
class CMissingFileResolver;
class LibraryPanes;
class CPdfLibraryDispatch;
class CWorkspace;
class QDockWidget;
class QMenu;
class QMainWindow;

// The window of one open library: it reads the library's mode, reports the library to the
// assistant, shows the file list with its 16 columns and offers RefreshLibraryView, the one call
// by which the rest of the program makes the window show the library's current state.
class CLibraryView : public QWidget, public CommandTargetBase
{
    Q_OBJECT
public:
    using enum FileListView::Mode;

    // The library's mode settings from its SetInfo table.
    struct LibrarySettings
    {
        int repositoryFlag = 0;
        QString repositoryFolder;
        QString workspaceFolder;
        int workspaceType = 0;
        int defaultLibraryFlag = 0;
    };

    // What the panes (browser, tags, collections, preview) give the file list query, and how the
    // view refreshes them; each is optional until its pane exists.
    struct Panes
    {
        std::function<BoundSql()> browserCriteria;
        std::function<QString()> tagsCriteria;
        std::function<bool()> tagsListed;
        std::function<void()> refreshBrowser;
        std::function<void()> refreshTags;
        std::function<void()> refreshPreview;
    };

    CLibraryView(CLibraryDoc* doc, IBrowserHost& host, QMainWindow* dockHost, QWidget* parent = nullptr);
    ~CLibraryView() override;

    // The window's creation: false (with the message shown) when the library cannot be shown;
    // the caller then closes only this window. Either way the host is told.
    bool Create();
    // The first update: columns, then the file list.
    void InitialUpdate();
    // The message of a failed Create, empty otherwise.
    QString CreateError() const { return m_createError; }

    CLibraryDoc* Document() const { return m_doc; }
    // The host of this window's library, where its questions, messages and progress go.
    IStoreHost& StoreHost() const;
    CDocumentFileList* FileList() const { return m_list; }
    const LibrarySettings& Settings() const { return m_settings; }
    // Reads the library's settings again (they were changed): the repository, the workspace and
    // the mode reported for the library follow. False when they cannot be read.
    bool ReloadLibrarySettings();
    CWorkspace& Workspace() { return *m_workspace; }
    IBrowserHost& Host() { return m_host; }
    Panes& PaneHooks() { return m_panes; }
    // The panes once the window has its docks; null without them.
    LibraryPanes* PaneSet() const { return m_paneSet; }
    IBrowserHost& Host() const { return m_host; }
    // Runs a command of this window (or, when the window has none for it, of the program).
    void RouteCommand(int id);
    // The state this window gives a command; a command without a handler is disabled.
    CommandState StateOf(int id);

    void RefreshLibraryView();
    void LoadFileList();
    int ViewMode() const { return m_viewMode; }
    void SetViewMode(int mode);

    // The collection pane's chosen item (all files until the pane exists).
    quint32 SelectedCollectionItem() const { return m_collectionItem; }
    void SetSelectedCollectionItem(quint32 itemData) { m_collectionItem = itemData; }

    // Opens the rows' files (Enter, double click): files gone from disk are asked about first; in
    // direct mode each opens in its viewer.
    void OpenFiles(const QList<int>& rows);

    // Files dropped on the list: links resolved, folders gathered with their sub-folders, then
    // added to the library (into the chosen collection when one is chosen).
    int ImportDroppedFiles(const QStringList& paths);
    // The convert command: the conversion dialog over the selected files, then the list anew.
    void ConvertSelectionToPdf();
    // The context menu of the rows; null when no row's file is present.
    QMenu* BuildRowMenu(const QList<int>& rows, QWidget* parent);
    // The menu the list shows for its selected rows: files the library records as missing are
    // asked about first (removed, or pointed at their new place); null when nothing is left.
    QMenu* RowMenuFor(const QList<int>& rows, QWidget* parent);
    // The settings command's new values; the library context follows.
    void SetSettings(const LibrarySettings& settings);

    // Columns.
    int ColumnWidth(int column) const { return m_widths[size_t(column)]; }
    void SetUpColumns();
    void LoadColumnWidths();
    void SaveColumnWidths();
    void LoadColumnsOrder();
    void SaveColumnsOrder();
    void OnToggleColumn(int column);
    void OnResetColumns();

    // False only when the file is not there (or its name is invalid); a file that cannot be read
    // for another reason counts as present.
    static bool FileExistsOnDisk(const QString& path);

Q_SIGNALS:
    void libraryClosing();

private:
    bool readLibrarySettings();
    void createDocks();
    void registerCommands();
    std::unique_ptr<CMissingFileResolver> missingFileResolver();

    CLibraryDoc* m_doc;
    IBrowserHost& m_host;
    QMainWindow* m_dockHost;
    LibrarySettings m_settings;
    std::unique_ptr<CPdfLibraryDispatch> m_pdf;
    std::unique_ptr<CWorkspace> m_workspace;
    std::array<int, FileListColumns::kCount> m_widths{};
    std::array<int, FileListColumns::kCount> m_defaultWidths{};
    int m_viewMode = Details;
    quint32 m_collectionItem = CollectionItemData::kAllFiles;
    Panes m_panes;
    CDocumentFileList* m_list = nullptr;
    QDockWidget* m_shortcutsDock = nullptr;
    QDockWidget* m_browserDock = nullptr;
    QDockWidget* m_tagsDock = nullptr;
    QDockWidget* m_previewDock = nullptr;
    LibraryPanes* m_paneSet = nullptr;
    QString m_createError;
    bool m_created = false;
};
