#pragma once

#include "browser/document/LibraryWindow.h"
#include "browser/filelist/FileListColumns.h"
#include "browser/filelist/FileViewMode.h"
#include "browser/window/WorkspaceFolderClaim.h"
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
class MissingFileResolver;
class LibraryPanes;
class CPdfLibraryDispatch;
class CWorkspace;
class QMenu;
class QMainWindow;

// The window of one open library: it reads the library's mode, reports the library to the
// assistant, shows the file list with its 16 columns and offers RefreshLibraryView, the one call
// by which the rest of the program makes the window show the library's current state.
class CLibraryView : public QWidget, public CommandTargetBase, public ILibraryWindow
{
    Q_OBJECT
public:
    using enum FileListView::Mode;

    CLibraryView(CLibraryDoc* doc, IBrowserHost& host, QMainWindow* dockHost, QWidget* parent = nullptr);
    ~CLibraryView() override;

    // The window's creation: false (with the message shown) when the library cannot be shown;
    // the caller then closes only this window. Either way the host is told.
    bool Create();
    // The first update: columns, then the file list.
    void InitialUpdate();

    QWidget& Widget() override { return *this; }
    CLibraryDoc* Document() const override { return m_doc; }
    IStoreHost& StoreHost() const override;
    CDocumentFileList* FileList() const override { return m_list; }
    QList<int> SelectedFileIds() const override;
    const LibrarySettings& Settings() const override { return m_settings; }
    CWorkspace& Workspace() override { return *m_workspace; }
    Panes& PaneHooks() override { return m_panes; }
    LibraryPanes* PaneSet() const override { return m_paneSet; }
    IBrowserHost& Host() const override { return m_host; }
    void RouteCommand(int id) override;
    // A library opened read-only greys and refuses the commands that write to it.
    bool onCommand(int id) override;
    bool onUpdateCommand(CommandState& state) override;
    // The state this window gives a command; a command without a handler is disabled.
    CommandState StateOf(int id);

    void RefreshLibraryView() override;
    void LoadFileList() override;
    int ViewMode() const override { return m_viewMode; }
    void SetViewMode(int mode);

    quint32 SelectedCollectionItem() const override { return m_collectionItem; }
    void SetSelectedCollectionItem(quint32 itemData) override { m_collectionItem = itemData; }

    // Opens the rows' files (Enter, double click): files gone from disk are asked about first; in
    // direct mode each opens in its viewer.
    void OpenFiles(const QList<int>& rows) override;
    void ReportShown() override;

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
    void SetSettings(const LibrarySettings& settings) override;

    // Columns.
    int ColumnWidth(int column) const { return m_widths[size_t(column)]; }
    void SetUpColumns();
    void LoadColumnWidths();
    void SaveColumnWidths();
    void LoadColumnsOrder();
    void SaveColumnsOrder();
    void OnToggleColumn(int column);
    void OnResetColumns();

Q_SIGNALS:
    void libraryClosing();

private:
    bool readLibrarySettings();
    bool createDocks();
    void registerCommands();
    std::unique_ptr<MissingFileResolver> missingFileResolver();

    CLibraryDoc* m_doc;
    IBrowserHost& m_host;
    QMainWindow* m_dockHost;
    LibrarySettings m_settings;
    std::unique_ptr<CPdfLibraryDispatch> m_pdf;
    std::unique_ptr<CWorkspace> m_workspace;
    // Released after the workspace has stopped.
    WorkspaceFolderClaim m_workspaceClaim;
    std::array<int, FileListColumns::kCount> m_widths{};
    std::array<int, FileListColumns::kCount> m_defaultWidths{};
    int m_viewMode = Details;
    quint32 m_collectionItem = CollectionItemData::kAllFiles;
    Panes m_panes;
    CDocumentFileList* m_list = nullptr;
    LibraryPanes* m_paneSet = nullptr;
    QString m_createError;
    bool m_created = false;
};
