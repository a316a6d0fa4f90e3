/*
 * Checks how CommandRouter sends a command id, and the state it reports for one, along the chain
 * view, document, frame table, app table. Each test registers handlers through RecordingTarget,
 * whose run handlers append the target's name and the id to a shared log. Tests then compare the
 * log with route's result, or query and updateNow with a QAction's state. The fixture's provider
 * returns its view and document targets. TearDown clears the ids 90001 to 90004 from both tables.
 */
#include "command/CommandRouter.h"
#include "command/CommandIds.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// A target that records what reaches it and decides some states.
class RecordingTarget : public CommandTargetBase
{
public:
    explicit RecordingTarget(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}
    RecordingTarget& take(int id)
    {
        // A handled command logs the name followed by the id, e.g. "view" and 90001 give
        // "view90001".
        commands().on(id, [this, id] { m_log->append(m_name + QString::number(id)); });
        return *this;
    }
    RecordingTarget& decide(int id, bool enabled, bool checked)
    {
        // Captured by value, so the decided state does not depend on the caller's variables.
        commands().onUpdate(id, [=](CommandState& s) {
            s.enable(enabled);
            s.check(checked);
        });
        // Returning *this lets calls chain, as in view.take(90003).decide(...).
        return *this;
    }

private:
    QString m_name;
    QStringList* m_log;
};

class CommandRouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of the list is the order in which targets are asked, before the frame and app
        // tables.
        router.setChainProvider([this] { return QList<ICommandTarget*>{&view, &document}; });
    }
    void TearDown() override
    {
        // Drops the provider, whose lambda points at this fixture's targets, and removes every id
        // the tests use from both tables.
        router.setChainProvider({});
        for (int id : used) {
            router.frameCommands().remove(id);
            router.appCommands().remove(id);
        }
    }
    RecordingTarget& frame() { return frameTarget; }

    CommandRouter router;
    QStringList log;
    RecordingTarget view{"view", &log};
    RecordingTarget document{"doc", &log};
    RecordingTarget frameTarget{"frame", &log};
    QList<int> used{90001, 90002, 90003, 90004};
};

TEST_F(CommandRouterTest, CommandGoesToTheFirstTargetOfTheChainThatTakesIt)
{
    struct Case
    {
        bool view, document, frame, app;
        QString expected;
    };
    // Each row says who takes 90001, and the expected log. Only the first taker writes to it; with
    // nobody, the log is empty and route returns false.
    const Case cases[] = {
        {true, true, true, true, "view90001"},   {false, true, true, true, "doc90001"},
        {false, false, true, true, "frame"},     {false, false, false, true, "app"},
        {false, false, false, false, QString()},
    };
    for (const Case& c : cases) {
        log.clear();
        // Fresh targets for each case, so no earlier case's handler remains.
        RecordingTarget v{"view", &log}, d{"doc", &log};
        if (c.view)
            v.take(90001);
        if (c.document)
            d.take(90001);
        // Captures the loop's locals by reference, so the provider is dropped again at the end of
        // each case, before they go.
        router.setChainProvider([&] { return QList<ICommandTarget*>{&v, &d}; });
        // Clears both tables so the previous case's frame or app handler does not answer.
        router.frameCommands().remove(90001);
        router.appCommands().remove(90001);
        if (c.frame)
            router.frameCommands().on(90001, [this] { log.append("frame"); });
        if (c.app)
            router.appCommands().on(90001, [this] { log.append("app"); });
        const bool handled = router.route(90001);
        EXPECT_EQ(handled, !c.expected.isEmpty());
        EXPECT_EQ(log.join(","), c.expected);
        router.setChainProvider({});
    }
}

TEST_F(CommandRouterTest, StateComesFromTheFirstUpdateHandlerElseFromWhetherAnyoneHandlesIt)
{
    // No handler anywhere: shown, but disabled.
    EXPECT_FALSE(router.query(90002).enabled);
    // A handler further down the chain enables it.
    router.appCommands().on(90002, [] {});
    EXPECT_TRUE(router.query(90002).enabled);
    // An update handler earlier in the chain decides, even against a later handler.
    document.decide(90002, false, true);
    CommandState s = router.query(90002);
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.checked);
    // The view is earlier still, so its decision replaces the document's.
    view.decide(90002, true, false);
    s = router.query(90002);
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.checked);
}

TEST_F(CommandRouterTest, ActionsFollowTheChainAndTriggerRoutes)
{
    QAction* action = router.action(90003);
    action->setCheckable(true);
    // updateNow copies each action's queried state onto it; with no handler, 90003 is disabled.
    router.updateNow();
    EXPECT_FALSE(action->isEnabled());

    view.take(90003).decide(90003, true, true);
    router.updateNow();
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());

    // Triggering toggles a checkable action; the next update puts the chain's state back.
    action->trigger();
    EXPECT_EQ(log, QStringList{"view90003"});
    router.updateNow();
    // The update restores checked from the view's decision, not from the click.
    EXPECT_TRUE(action->isChecked());
}

TEST_F(CommandRouterTest, ChangingTheActiveChainChangesTheState)
{
    QAction* action = router.action(90004);
    view.take(90004);
    router.updateNow();
    EXPECT_TRUE(action->isEnabled());
    // No active child any more.
    router.setChainProvider({});
    router.updateNow();
    EXPECT_FALSE(action->isEnabled());
}

} // namespace
