#include "ContentSearchCommand.h"

#include "ContentSearchDlg.h"
#include "LibraryWindows.h"
#include "MainFrame.h"

#include "CommandIds.h"
#include "CommandRouter.h"
#include "ContentSearch.h"
#include "LibraryDoc.h"
#include "LibraryView.h"
#include "store/host/StoreHost.h"

#include <QPointer>

bool RunContentSearchCommand(CLibraryView* view, IStoreHost& host, QWidget* owner)
{
    if (!view)
        return false;
    CContentSearchDlg dialog(view->Document()->Context(), owner);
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
    router.requestUpdate();
}
