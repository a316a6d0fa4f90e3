/*
 * CommandMap keeps a handler map and an updater map keyed by id. Registering the same id again
 * replaces its earlier entry, and remove clears the id from both maps.
 */
#include "command/CommandTarget.h"

CommandMap& CommandMap::on(int id, std::function<void()> handler)
{
    // The argument-free handler is wrapped to fit Handler and ignores the id it receives.
    m_handlers[id] = [handler = std::move(handler)](int) { handler(); };
    return *this;
}

CommandMap& CommandMap::onRange(int first, int last, Handler handler)
{
    // The range includes both ends, and each id holds its own copy of the handler; when first >
    // last, nothing is registered.
    for (int id = first; id <= last; ++id)
        m_handlers[id] = handler;
    return *this;
}

CommandMap& CommandMap::onUpdate(int id, Updater updater)
{
    m_updaters[id] = std::move(updater);
    return *this;
}

CommandMap& CommandMap::onUpdateRange(int first, int last, Updater updater)
{
    for (int id = first; id <= last; ++id)
        m_updaters[id] = updater;
    return *this;
}

void CommandMap::remove(int id)
{
    m_handlers.erase(id);
    m_updaters.erase(id);
}

bool CommandMap::onCommand(int id)
{
    auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return false;
    // A copy, so that a handler may replace or remove itself.
    Handler handler = it->second;
    handler(id);
    return true;
}

bool CommandMap::hasCommand(int id) const
{
    return m_handlers.count(id) != 0;
}

bool CommandMap::onUpdateCommand(CommandState& state)
{
    auto it = m_updaters.find(state.id);
    if (it == m_updaters.end())
        return false;
    // A found updater answers for the command even if it sets nothing; the state's default enabled
    // = true then holds, even when no handler exists.
    Updater updater = it->second;
    updater(state);
    return true;
}
