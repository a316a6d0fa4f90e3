#pragma once

#include <QString>

#include <functional>
#include <map>

// What a command's update handler may set: the router copies it to the command's QAction
// (and so to every ribbon button, menu item and accelerator that shows the command).
struct CommandState
{
    int id = 0;
    bool enabled = true;
    bool checked = false;
    // Set by setText(); the action keeps its own caption otherwise.
    QString text{};
    bool textSet = false;

    void enable(bool on = true) { enabled = on; }
    void check(bool on = true) { checked = on; }
    void setText(const QString& t)
    {
        text = t;
        textSet = true;
    }
};

// One link of the command chain: the active view, its document, the main frame, the application.
// A command goes to the first target that handles it; its state is asked of the first target with
// an update handler for it, and a command that no target handles is shown disabled.
class ICommandTarget
{
public:
    virtual ~ICommandTarget() = default;
    // Runs the command; false when this target does not handle it.
    virtual bool onCommand(int id) = 0;
    // Whether onCommand would take the id.
    virtual bool hasCommand(int id) const = 0;
    // Fills state when this target decides the command's state; false passes the question on.
    virtual bool onUpdateCommand(CommandState& state) = 0;
};

// A table of handlers keyed by command id, the usual way to implement ICommandTarget:
//
//   commands().on(Cmd::AddFiles, [this] { addFiles(); })
//             .onUpdate(Cmd::ShowTagsPane, [this](CommandState& s) { s.check(m_tagsShown); });
class CommandMap : public ICommandTarget
{
public:
    using Handler = std::function<void(int id)>;
    using Updater = std::function<void(CommandState& state)>;

    CommandMap& on(int id, std::function<void()> handler);
    // One handler for the ids first to last; it receives the id.
    CommandMap& onRange(int first, int last, Handler handler);
    CommandMap& onUpdate(int id, Updater updater);
    CommandMap& onUpdateRange(int first, int last, Updater updater);
    // Forgets the id's handler and update handler (a pane that goes away, for instance).
    void remove(int id);

    bool onCommand(int id) override;
    bool hasCommand(int id) const override;
    bool onUpdateCommand(CommandState& state) override;

private:
    std::map<int, Handler> m_handlers;
    std::map<int, Updater> m_updaters;
};

// A base for views and documents that want a command table of their own.
class CommandTargetBase : public ICommandTarget
{
public:
    bool onCommand(int id) override { return m_commands.onCommand(id); }
    bool hasCommand(int id) const override { return m_commands.hasCommand(id); }
    bool onUpdateCommand(CommandState& state) override { return m_commands.onUpdateCommand(state); }

protected:
    CommandMap& commands() { return m_commands; }

private:
    CommandMap m_commands;
};
