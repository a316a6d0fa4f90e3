#include "AppStoreHost.h"
#include "Prompt.h"
#include "QtPrinters.h"
#include "Registry.h"
#include "store/ui/ProgramStoreHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AppStoreHostTest, QuestionsGoThroughThePromptAndOptionsComeFromTheProfile)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    AppStoreHost host;
    SetStoreHost(&host);

    QList<Prompt::Request> asked;
    Prompt::setHandler([&](const Prompt::Request& request) {
        asked.append(request);
        return static_cast<int>(Prompt::No);
    });
    EXPECT_EQ(StoreHost().ask("覆盖吗?", "Warning", IStoreHost::YesNo, IStoreHost::Question), IStoreHost::No);
    StoreHost().message("数据库创建失败", QString(), IStoreHost::Error);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("覆盖吗?"));
    EXPECT_EQ(asked[0].buttons, Prompt::YesNo);
    EXPECT_EQ(asked[0].icon, Prompt::Question);
    EXPECT_EQ(asked[1].buttons, Prompt::OkOnly);
    EXPECT_EQ(asked[1].icon, Prompt::Error);
    Prompt::setHandler({});

    EXPECT_EQ(StoreHost().option("Maximumfiles", 0).toInt(), 0);
    CRegistry::WriteProfileValue("Options", "Maximumfiles", 1200);
    EXPECT_EQ(StoreHost().option("Maximumfiles", 0).toInt(), 1200);
    EXPECT_EQ(StoreHost().dataFolder("Temp/"),
              home.filePath("data") + "/Pellam Software/Pellam Document/Temp/");

    std::unique_ptr<IStoreProgress> progress = StoreHost().beginProgress("添加文件", 10);
    ASSERT_NE(progress, nullptr);
    progress->setPos(3);
    EXPECT_FALSE(progress->cancelled());
    SetStoreHost(nullptr);
}

} // namespace
