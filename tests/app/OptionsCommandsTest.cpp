#include "OptionsCommands.h"
#include "CommandIds.h"
#include "CommandRouter.h"
#include "MainFrame.h"
#include "TarnwickApp.h"
#include "UpdateCheck.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(OptionsCommandsTest, OptionsAndUpdateCheckAreHookedInWhileTheFrameLives)
{
    QTemporaryDir home;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
    CTarnwickApp app;
    auto frame = std::make_unique<CMainFrame>();
    CommandMap& commands = CommandRouter::instance().frameCommands();
    EXPECT_FALSE(app.updateCheckStarter());

    CUpdateService* updates = InstallOptionsAndUpdates(app, *frame);
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(updates->parent(), &app);
    EXPECT_TRUE(app.updateCheckStarter());
    EXPECT_TRUE(commands.hasCommand(Cmd::Options));
    CommandRouter::instance().updateNow();
    EXPECT_TRUE(CommandRouter::instance().action(Cmd::Options)->isEnabled());
    EXPECT_TRUE(CommandRouter::instance().action(Cmd::HelpCheckUpdates)->isEnabled());

    frame.reset();
    EXPECT_FALSE(commands.hasCommand(Cmd::Options));
}

} // namespace
