#include "app/OptionsCommands.h"

#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/MainFrame.h"
#include "options/OptionsDlg.h"
#include "options/ServerAddress.h"
#include "options/UpdateCheck.h"

#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QPointer>

CUpdateService* InstallOptionsAndUpdates(QObject& parent, CMainFrame& frame, CommandRouter& router)
{
    auto* network = new QNetworkAccessManager(&parent);
    auto* updates = new CUpdateService(network, ServerBaseAddress(), &parent);
    updates->setOwner(&frame);

    QPointer<CMainFrame> owner(&frame);
    CommandMap& commands = router.frameCommands();
    commands.on(Cmd::Options, [owner] {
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
        hooks.chooseFolder = [owner](const QString& current) {
            return QFileDialog::getExistingDirectory(owner, QString(), current);
        };
        COptionsDlg dialog(hooks, owner);
        dialog.exec();
    });
    commands.onUpdate(Cmd::Options, [](CommandState& s) { s.enable(true); });
    QObject::connect(&frame, &QObject::destroyed, &router,
                     [&router] { router.frameCommands().remove(Cmd::Options); });
    router.requestUpdate();
    return updates;
}
