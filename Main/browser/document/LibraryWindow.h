#pragma once

#include "store/query/BoundSql.h"
#include "store/tables/LibraryContext.h"

#include <QList>
#include <QString>

#include <functional>

class CDocumentFileList;
class CLibraryDoc;
class CWorkspace;
class IBrowserHost;
class IStoreHost;
class LibraryPanes;
class QWidget;

// What the library window's command installers and panes use of the window: its library, list,
// settings and panes, and the calls that make it show the library's current state. The window
// implements it, so that they need not know the window's own class.
class ILibraryWindow
{
public:
    // The library's mode settings from its SetInfo table.
    struct LibrarySettings
    {
        int repositoryFlag = LibraryMode::Direct; // a LibraryMode value
        QString repositoryFolder;
        QString workspaceFolder;
        int workspaceType = WorkspacePolicy::IgnoreChanges; // a WorkspacePolicy value
        int defaultLibraryFlag = 0;
    };

    // What the panes (browser, tags, collections, preview) give the file list query, and how the
    // window refreshes them; each is optional until its pane exists.
    struct Panes
    {
        std::function<BoundSql()> browserCriteria;
        std::function<QString()> tagsCriteria;
        std::function<bool()> tagsListed;
        std::function<void()> refreshBrowser;
        std::function<void()> refreshTags;
        std::function<void()> refreshPreview;
    };

    // The window itself: the parent of the dialogs and objects made for it.
    virtual QWidget& Widget() = 0;
    virtual CLibraryDoc* Document() const = 0;
    // The host of this window's library, where its questions, messages and progress go.
    virtual IStoreHost& StoreHost() const = 0;
    virtual IBrowserHost& Host() const = 0;
    virtual CDocumentFileList* FileList() const = 0;
    // The ids of the selected rows' files, in list order; none without a list.
    virtual QList<int> SelectedFileIds() const = 0;
    virtual CWorkspace& Workspace() = 0;
    virtual const LibrarySettings& Settings() const = 0;
    // The settings command's new values; the library context follows.
    virtual void SetSettings(const LibrarySettings& settings) = 0;
    virtual Panes& PaneHooks() = 0;
    // The panes once the window has its docks; null without them.
    virtual LibraryPanes* PaneSet() const = 0;

    // The panes, then the list, anew.
    virtual void RefreshLibraryView() = 0;
    // The list alone anew.
    virtual void LoadFileList() = 0;
    virtual int ViewMode() const = 0;
    // The collection pane's chosen item (all files until the pane exists).
    virtual quint32 SelectedCollectionItem() const = 0;
    virtual void SetSelectedCollectionItem(quint32 itemData) = 0;
    // Runs a command of this window (or, when the window has none for it, of the program).
    virtual void RouteCommand(int id) = 0;
    // Opens the rows' files (Enter, double click).
    virtual void OpenFiles(const QList<int>& rows) = 0;
    // Tells the program that the window shows its library, in the library's current mode.
    virtual void ReportShown() = 0;

    // False only when the file is not there (or its name is invalid); a file that cannot be read
    // for another reason counts as present.
    static bool FileExistsOnDisk(const QString& path);

protected:
    ~ILibraryWindow() = default;
};
