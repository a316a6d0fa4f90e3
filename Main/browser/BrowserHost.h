#pragma once

#include <QString>

class CLibraryView;

// What the library windows need of the application around them: the main frame's search box,
// the assistant, the table of open libraries, the viewer of library files and the ribbon. The
// main program installs its own; the default one (tests, tools) has no search text, no
// assistant and opens nothing.
class IBrowserHost
{
public:
    virtual ~IBrowserHost() = default;

    // The search box's text (empty while it shows its prompt) and field (0 all, 1 title,
    // 2 author, 3 subject, 4 tags).
    virtual QString searchText() { return {}; }
    virtual int searchField() { return 0; }

    // Reports a library as opened (1) or closed (0) to the assistant, with the whole path.
    virtual void notifyLibraryState(const QString& libraryPath, int mode, int state)
    {
        Q_UNUSED(libraryPath);
        Q_UNUSED(mode);
        Q_UNUSED(state);
    }
    // Records the view of an open library; false when the library is not registered.
    virtual bool setOpenLibraryView(const QString& libraryPath, CLibraryView* view)
    {
        Q_UNUSED(libraryPath);
        Q_UNUSED(view);
        return true;
    }
    // Opens a library's file for the user (a PDF inside the program, others in their program).
    virtual void openFileWithViewer(const QString& path, const QString& libraryPath)
    {
        Q_UNUSED(path);
        Q_UNUSED(libraryPath);
    }
    // The library window that is active in the main frame, or null.
    virtual CLibraryView* activeLibraryView() { return nullptr; }
    // The ribbon shows the library category; repository libraries add the workspace buttons.
    virtual void showLibraryCategory() {}
    virtual void addWorkspaceButtons() {}
};

IBrowserHost& BrowserHost();
// The host is not owned; null restores the default.
void SetBrowserHost(IBrowserHost* host);

// Reloads the active library window, when the main frame's active child shows one.
void RefreshActiveLibraryView();
