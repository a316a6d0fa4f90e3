#pragma once

class CLibraryView;
class CMainFrame;
class CommandRouter;
class IStoreHost;
class LibraryWindows;
class QWidget;

// The advanced search of the main frame: for a library window only, the dialog on that window's
// library, run through the host, then the window's content search with the chosen scope and text.
// False when nothing was searched.
bool RunContentSearchCommand(CLibraryView* view, IStoreHost& host, QWidget* owner);

// Binds the advanced search (35028, always enabled) among the frame's commands, over the active
// library window.
void InstallContentSearch(CommandRouter& router, CMainFrame& frame, LibraryWindows& windows,
                          IStoreHost& host);
