/*
 * Checks how DefaultStoreHost handles user interaction: without an IUserInteraction it answers
 * with the default choices, and with one it sends every question, message, chooser and progress
 * through it. ScriptedUserInteraction serves the scripted answers and chosen paths in the order
 * they are asked for, and records each call so the test can inspect the boxes, messages, choices
 * and progress captions afterwards.
 */
#include "ScriptedUserInteraction.h"
#include "store/host/StoreHost.h"

#include <gtest/gtest.h>

namespace {

// Without an interaction of its own the host shows nothing: each question takes its default
// button, every chooser is cancelled, a dialog is rejected unrun and progress never stops.
TEST(StoreHostInteraction, AHostWithoutAnInteractionAnswersTheDefaults)
{
    DefaultStoreHost host;
    // For each button set, the answer expected from a host that shows nothing.
    const struct
    {
        IUserInteraction::Buttons buttons;
        int answer;
    } cases[] = {{IUserInteraction::OkOnly, IUserInteraction::Ok},
                 {IUserInteraction::OkCancel, IUserInteraction::Ok},
                 {IUserInteraction::YesNo, IUserInteraction::Yes},
                 {IUserInteraction::YesNoCancel, IUserInteraction::Yes}};
    for (const auto& c : cases)
        EXPECT_EQ(host.ask("覆盖吗?", QString(), c.buttons, IUserInteraction::Question), c.answer)
            << c.buttons;
    EXPECT_TRUE(host.openFileName(nullptr, "导入...", "*.txt").isEmpty());
    EXPECT_TRUE(host.saveFileName(nullptr, "导出...", "*.txt", "/tmp/a.txt", "txt").isEmpty());
    EXPECT_TRUE(host.folderName(nullptr, "存储库路径：", "/tmp").isEmpty());
    // Progress is still a real object. Stepping it works, and it never reports a cancel.
    std::unique_ptr<IStoreProgress> progress = host.beginProgress("添加文件", 3);
    ASSERT_NE(progress, nullptr);
    progress->step();
    EXPECT_FALSE(progress->cancelled());
    ASSERT_NE(host.beginActivity("请稍候"), nullptr);
}

// A host given an interaction asks through it and through nothing else.
TEST(StoreHostInteraction, AHostAsksThroughTheInteractionItIsGiven)
{
    ScriptedUserInteraction user;
    // One answer for the single question, and three paths for the three choosers, used in the
    // order they are asked.
    user.answers = {IUserInteraction::No};
    user.chosen = {"/in.txt", "/out.txt", "/folder"};
    DefaultStoreHost host(&user);

    EXPECT_EQ(host.ask("删除吗?", "删除", IUserInteraction::YesNo, IUserInteraction::Warning),
              IUserInteraction::No);
    host.message("完成", "导入", IUserInteraction::Information);
    EXPECT_EQ(host.openFileName(nullptr, "导入...", "*.txt"), "/in.txt");
    EXPECT_EQ(host.saveFileName(nullptr, "导出...", "*.txt", "/proposed.txt"), "/out.txt");
    EXPECT_EQ(host.folderName(nullptr, "存储库路径：", "/start"), "/folder");
    // The returned progress object is discarded; only the caption and range that were passed on
    // matter here.
    host.beginProgress("添加文件", 7);

    // Exactly two boxes, from ask and message. Choosers and progress are recorded separately.
    ASSERT_EQ(user.boxes.size(), 2);
    EXPECT_TRUE(user.boxes[0].question);
    EXPECT_EQ(user.boxes[0].caption, "删除");
    EXPECT_EQ(user.boxes[0].buttons, IUserInteraction::YesNo);
    EXPECT_FALSE(user.boxes[1].question);
    EXPECT_EQ(user.boxes[1].icon, IUserInteraction::Information);
    EXPECT_EQ(user.messages, QStringList{"完成"});
    ASSERT_EQ(user.choices.size(), 3);
    // The second choice is the save chooser, and it receives the proposed file name.
    EXPECT_EQ(user.choices[1].proposed, "/proposed.txt");
    EXPECT_EQ(user.choices[2].chooser, ScriptedUserInteraction::Chooser::Folder);
    EXPECT_EQ(user.progressCaptions, QStringList{"添加文件"});
    EXPECT_EQ(user.progressRanges, QList<int>{7});
}

} // namespace
