/*
 * Keeps one QAction per command id and routes each trigger along the chain of targets: the
 * provider's targets first, then the frame map, then the application map. It sets every action's
 * enabled, checked and text state from that same chain. State refreshes go through a zero-interval
 * single-shot timer, so many requestUpdate calls in one turn of the event loop lead to a single
 * pass over all actions.
 */
#include "command/CommandRouter.h"

#include <QAction>
#include <QTimer>

CommandRouter::CommandRouter(QObject* parent) : QObject(parent)
{
    // The single-shot, zero-interval timer is what merges requests; updateNow stops it, so a pass
    // already pending does not run a second time.
    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(0);
    connect(m_updateTimer, &QTimer::timeout, this, &CommandRouter::updateNow);
}

QAction* CommandRouter::action(int id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    // The router is the parent and keeps the action for its whole life; requestUpdate lets the
    // chain replace the disabled start state on the next pass.
    auto* action = new QAction(this);
    action->setData(id);
    // Disabled until the chain says otherwise: a command without handler stays visible but inert.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id] { route(id); });
    m_actions.emplace(id, action);
    requestUpdate();
    return action;
}

void CommandRouter::setChainProvider(ChainProvider provider)
{
    m_provider = std::move(provider);
    requestUpdate();
}

QList<ICommandTarget*> CommandRouter::chain() const
{
    QList<ICommandTarget*> list;
    // Null targets and repeats from the provider are dropped, so each target is asked once; the
    // frame and application maps are appended even when no provider is set.
    if (m_provider) {
        for (ICommandTarget* target : m_provider()) {
            if (target && !list.contains(target))
                list.append(target);
        }
    }
    // chain() is const, but the targets' onCommand and onUpdateCommand are not, hence the cast.
    list.append(const_cast<CommandMap*>(&m_frame));
    list.append(const_cast<CommandMap*>(&m_app));
    return list;
}

bool CommandRouter::route(int id)
{
    bool handled = false;
    for (ICommandTarget* target : chain()) {
        // The first target that takes the id ends the walk; later targets never see it.
        if (target->onCommand(id)) {
            handled = true;
            break;
        }
    }
    // A checkable action toggles itself when triggered; the chain's state puts it right again.
    requestUpdate();
    if (handled)
        Q_EMIT commandRouted(id);
    return handled;
}

CommandState CommandRouter::query(int id) const
{
    CommandState state;
    state.id = id;
    auto it = m_actions.find(id);
    // Checked starts from the action's own state, so an updater that never calls check(), or the
    // absence of any updater, leaves the check as it is.
    state.checked = it != m_actions.end() && it->second->isChecked();
    const QList<ICommandTarget*> targets = chain();
    for (ICommandTarget* target : targets) {
        if (target->onUpdateCommand(state))
            return state;
    }
    // No target has an updater, so the command counts as enabled only when some target has a
    // handler for it; the text stays unset and is not touched.
    state.enabled = false;
    for (ICommandTarget* target : targets) {
        if (target->hasCommand(id)) {
            state.enabled = true;
            break;
        }
    }
    return state;
}

void CommandRouter::requestUpdate()
{
    if (!m_updateTimer->isActive())
        m_updateTimer->start();
}

void CommandRouter::updateNow()
{
    m_updateTimer->stop();
    for (const auto& [id, action] : m_actions)
        apply(action, query(id));
    Q_EMIT updated();
}

void CommandRouter::apply(QAction* action, const CommandState& state) const
{
    // Each property is set only when it differs, so QAction::changed, which mirrored entries
    // listen to, is not emitted for nothing.
    if (action->isEnabled() != state.enabled)
        action->setEnabled(state.enabled);
    // Actions that are not checkable ignore state.checked.
    if (action->isCheckable() && action->isChecked() != state.checked)
        action->setChecked(state.checked);
    if (state.textSet && action->text() != state.text)
        action->setText(state.text);
}
