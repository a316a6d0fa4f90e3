#include "app/ContentSearchCommand.h"

#include "app/LibraryWindows.h"
#include "frame/ContentSearchDlg.h"
#include "frame/MainFrame.h"

#include "browser/ContentSearch.h"
#include "browser/LibraryDoc.h"
#include "browser/LibraryView.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"

#include <QPointer>

bool RunContentSearchCommand(CLibraryView* view, IStoreHost& host, QWidget* owner,
                             const ContentSearchDialogRunner& runDialog)
{
    if (!view)
        return false;
    CContentSearchDlg dialog(view->Document()->Context(), owner);
    const bool chosen = runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!chosen)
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
    router.requestUpdate();
}
