#pragma once

#include "command/CommandTarget.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>

class QAction;
class QTimer;

// The one command router of the program. Every command id has one QAction; the ribbon, the menus,
// the quick-access toolbar and the accelerators all show that action. Triggering it routes the id
// along the chain: the active view, its document, the main frame, the application. The same chain
// is asked for the enable and check state whenever something that may change it happens.
//
// Other areas take part without editing this file:
// - a view or document implements ICommandTarget (or derives CommandTargetBase) and is handed to
//   the child frame (CChildFrame::setView / setDocument), which puts it at the head of the chain;
// - a frame- or application-level handler is added to frameCommands() or appCommands() by the
//   code that assembles the program.
// The application object owns the one router; tests make their own.
class CommandRouter : public QObject
{
    Q_OBJECT

public:
    // The head of the chain (active view, then its document), asked anew at each routing.
    using ChainProvider = std::function<QList<ICommandTarget*>()>;

    explicit CommandRouter(QObject* parent = nullptr);

    // The command's action, created on first use. Its caption, icon and shortcuts are set by
    // whoever shows it first (the main frame for the ribbon's commands).
    QAction* action(int id);

    void setChainProvider(ChainProvider provider);
    CommandMap& frameCommands() { return m_frame; }
    CommandMap& appCommands() { return m_app; }
    // The whole chain as it stands now: view, document, frame, application.
    QList<ICommandTarget*> chain() const;

    // Runs the command; false when no target of the chain handles it.
    bool route(int id);
    // The state the chain gives the command now.
    CommandState query(int id) const;

    // Asks the chain for every action's state at the next turn of the event loop.
    void requestUpdate();
    // Asks it at once (tests, and a menu that is about to open).
    void updateNow();

Q_SIGNALS:
    // After a command ran (whoever handled it).
    void commandRouted(int id);
    // After every action's state was asked anew.
    void updated();

private:
    void apply(QAction* action, const CommandState& state) const;

    std::map<int, QAction*> m_actions;
    ChainProvider m_provider;
    CommandMap m_frame;
    CommandMap m_app;
    QTimer* m_updateTimer = nullptr;
};
