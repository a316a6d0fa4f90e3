#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class CLibraryView;
class MissingFileResolver;
class CommandRouter;
class GlobalSettings;

// What a library window needs of the program around it: the command router, the main frame's
// search box, the viewer of library files and the ribbon, and where it reports that it shows its
// library. The main program hands its own to every view it makes; tests hand theirs.
class IBrowserHost
{
public:
    virtual ~IBrowserHost() = default;

    // The router that the window's menus and keys run commands through.
    virtual CommandRouter& commandRouter() = 0;

    // The program's global settings (which library is the default one); null where there are none.
    virtual GlobalSettings* globalSettings() { return nullptr; }

    // The search box's text (empty while it shows its prompt) and field (0 all, 1 title,
    // 2 author, 3 subject, 4 tags).
    virtual QString searchText() { return {}; }
    virtual int searchField() { return 0; }

    // The view shows its library now, or could not show it; mode is the library's repository flag.
    virtual void libraryShown(const QString& libraryPath, int mode, CLibraryView* view)
    {
        Q_UNUSED(libraryPath);
        Q_UNUSED(mode);
        Q_UNUSED(view);
    }
    virtual void libraryFailed(const QString& libraryPath, int mode)
    {
        Q_UNUSED(libraryPath);
        Q_UNUSED(mode);
    }
    // Opens a library's file for the user (a PDF inside the program, others in their program).
    virtual void openFileWithViewer(const QString& path, const QString& libraryPath)
    {
        Q_UNUSED(path);
        Q_UNUSED(libraryPath);
    }
    // The ribbon shows the library category; repository libraries add the workspace buttons.
    virtual void showLibraryCategory() {}
    // A text the user types (a new name); empty when cancelled.
    virtual QString askText(QWidget* owner, const QString& caption, const QString& label,
                            const QString& initial)
    {
        Q_UNUSED(owner);
        Q_UNUSED(caption);
        Q_UNUSED(label);
        Q_UNUSED(initial);
        return {};
    }
    // The files the user picks to add (the open-file dialog for several files); empty on cancel.
    virtual QStringList chooseFilesToAdd(QWidget* owner)
    {
        Q_UNUSED(owner);
        return {};
    }
    virtual void addWorkspaceButtons() {}
    // Removed when no other open library works in repository mode.
    virtual void removeWorkspaceButtons(const QString& libraryPath) { Q_UNUSED(libraryPath); }
    // A library entry changed: another program may reload it.
    virtual void broadcastRefreshFile(int idFile) { Q_UNUSED(idFile); }
    // The assistant stops scanning while a library's settings change, and starts again after.
    virtual void broadcastAssistantStop() {}
    virtual void broadcastAssistantStart() {}
    // The questions about listed files that are gone from disk (the missing-file dialogs and the
    // file chooser). The program keeps the dialogs; by default every answer leaves the file as it is.
    virtual void setUpMissingFileQuestions(MissingFileResolver& resolver);
};
