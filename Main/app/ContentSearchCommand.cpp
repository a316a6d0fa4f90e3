/*
 * Runs the advanced search for the active library window and binds it as a frame command. The
 * handler holds the main frame through a QPointer, so a call after the frame is gone does nothing.
 * The binding is removed from the router when the frame is destroyed.
 */
#include "app/ContentSearchCommand.h"

#include "app/LibraryWindows.h"
#include "frame/ContentSearchDlg.h"
#include "frame/MainFrame.h"

#include "browser/contentsearch/ContentSearch.h"
#include "browser/document/LibraryDoc.h"
#include "browser/window/LibraryView.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "store/host/StoreHost.h"

#include <QPointer>

bool RunContentSearchCommand(CLibraryView* view, IStoreHost& host, QWidget* owner)
{
    if (!view)
        return false;
    CContentSearchDlg dialog(view->Document()->Context(), owner);
    // Cancelling the dialog ends the command without a search.
    if (host.run(dialog) != QDialog::Accepted)
        return false;
    return ContentSearch(*view, host, dialog.SearchScope, dialog.SearchText);
}

void InstallContentSearch(CommandRouter& router, CMainFrame& frame, LibraryWindows& windows, IStoreHost& host)
{
    QPointer<CMainFrame> owner(&frame);
    router.frameCommands()
        .on(Cmd::ContentSearch,
            [owner, &windows, &host] {
                if (owner)
                    RunContentSearchCommand(windows.activeLibraryView(), host, owner);
            })
        .onUpdate(Cmd::ContentSearch, [](CommandState& state) { state.enable(true); });
    QObject::connect(&frame, &QObject::destroyed, &router,
                     [&router] { router.frameCommands().remove(Cmd::ContentSearch); });
    // Refreshes command states so the new binding shows as enabled.
    router.requestUpdate();
}
