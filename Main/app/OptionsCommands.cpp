#include "OptionsCommands.h"

#include "CommandIds.h"
#include "CommandRouter.h"
#include "MainFrame.h"
#include "OptionsDlg.h"
#include "ServerAddress.h"
#include "TarnwickApp.h"
#include "UpdateCheck.h"
#include "UpdateTransport.h"

#include <QPointer>

UpdateService* InstallOptionsAndUpdates(CTarnwickApp& app, CMainFrame& frame, CommandRouter& router)
{
    // Qt Network is loaded with the first check, not at the start.
    auto* updates = new UpdateService(LoadedVersionTransport(), ServerBaseAddress(), app.userInteraction(), &app);
    updates->setOwner(&frame);
    app.setUpdateCheckStarter([updates](bool interactive) { updates->check(interactive); });

    QPointer<CMainFrame> owner(&frame);
    CommandMap& commands = router.frameCommands();
    commands.on(Cmd::Options, [owner, &user = app.userInteraction()] {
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
    commands.onUpdate(Cmd::Options, [](CommandState& s) { s.enable(true); });
    QObject::connect(&frame, &QObject::destroyed, &router,
                     [&router] { router.frameCommands().remove(Cmd::Options); });
    router.requestUpdate();
    return updates;
}
