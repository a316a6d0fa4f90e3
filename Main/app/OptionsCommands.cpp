/*
 * Creates the update service, owned by parent and given the frame as its owner window, then
 * registers the Options command on the router's frame commands. The handler builds the dialog's
 * hooks anew on each run. Each hook reaches the frame through a QPointer, so once the frame is
 * destroyed they do nothing or report the default look. The command is removed when the frame is
 * destroyed, and requestUpdate refreshes the command states at once.
 */
#include "app/OptionsCommands.h"

#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/MainFrame.h"
#include "options/OptionsDlg.h"
#include "options/ServerAddress.h"
#include "store/host/UserInteraction.h"
#include "updatecheck/UpdateCheck.h"
#include "updatecheck/UpdateTransport.h"

#include <QPointer>

UpdateService* InstallOptionsAndUpdates(QObject& parent, IUserInteraction& user, CMainFrame& frame,
                                        CommandRouter& router)
{
    // Qt Network is loaded with the first check, not at the start.
    auto* updates = new UpdateService(LoadedVersionTransport(), ServerBaseAddress(), user, &parent);
    updates->setOwner(&frame);

    QPointer<CMainFrame> owner(&frame);
    CommandMap& commands = router.frameCommands();
    // user is captured by reference, so the interaction object must outlive the command.
    commands.on(Cmd::Options, [owner, &user] {
        if (!owner)
            return;
        OptionsHooks hooks;
        hooks.applicationLook = [owner] { return owner ? owner->applicationLook() : int(Cmd::LookDefault); };
        hooks.setApplicationLook = [owner](int look) {
            if (owner)
                owner->OnApplicationLook(look);
        };
        hooks.trayIconChanged = [owner] {
            if (owner)
                owner->updateTrayIcon();
        };
        hooks.chooseFolder = [owner, &user](const QString& current) {
            return user.folderName(owner, QString(), current);
        };
        hooks.user = &user;
        COptionsDlg dialog(hooks, owner);
        user.run(dialog);
    });
    // The command is always enabled; the handler itself returns when the frame is gone.
    commands.onUpdate(Cmd::Options, [](CommandState& s) { s.enable(true); });
    QObject::connect(&frame, &QObject::destroyed, &router,
                     [&router] { router.frameCommands().remove(Cmd::Options); });
    router.requestUpdate();
    return updates;
}
