/*
 * Checks that InstallOptionsAndUpdates returns an update service owned by the app, adds an enabled
 * Options command to the router's frame commands, and that the command goes away once the frame is
 * destroyed.
 */
#include "app/OptionsCommands.h"
#include "app/TarnwickApp.h"
#include "command/CommandIds.h"
#include "command/CommandRouter.h"
#include "frame/MainFrame.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "updatecheck/UpdateCheck.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(OptionsCommandsTest, OptionsAndUpdateCheckAreHookedInWhileTheFrameLives)
{
    QTemporaryDir home;
    // User-scope native settings are redirected into the temporary dir, so the app's settings land
    // there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
    DocumentPropertyAccess properties;
    CTarnwickApp app(properties);
    CommandRouter router(nullptr);
    auto frame = std::make_unique<CMainFrame>(router);
    CommandMap& commands = router.frameCommands();

    UpdateService* updates = InstallOptionsAndUpdates(app, app.userInteraction(), *frame, router);
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(updates->parent(), &app);
    EXPECT_TRUE(commands.hasCommand(Cmd::Options));
    router.updateNow();
    EXPECT_TRUE(router.action(Cmd::Options)->isEnabled());

    // Destroying the frame alone takes Options out of the frame commands.
    frame.reset();
    EXPECT_FALSE(commands.hasCommand(Cmd::Options));
}

} // namespace
