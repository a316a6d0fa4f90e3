#pragma once

#include <functional>

class CContentSearchDlg;
class CLibraryView;
class CMainFrame;
class CommandRouter;
class IStoreHost;
class LibraryWindows;
class QWidget;

// Runs the dialog modally; true when the user chose "查找". Tests answer it instead.
using ContentSearchDialogRunner = std::function<bool(CContentSearchDlg& dialog)>;

// The advanced search of the main frame: for a library window only, the dialog on that window's
// library, then the window's content search with the chosen scope and text. False when nothing
// was searched.
bool RunContentSearchCommand(CLibraryView* view, IStoreHost& host, QWidget* owner,
                             const ContentSearchDialogRunner& runDialog = {});

// Binds the advanced search (35028, always enabled) among the frame's commands, over the active
// library window.
void InstallContentSearch(CommandRouter& router, CMainFrame& frame, LibraryWindows& windows,
                          IStoreHost& host);
