/*
 * Makes a separate QAction with its own caption and icon that mirrors the router's shared action
 * for the id and routes the id when it is triggered.
 */
#include "frame/CommandEntry.h"

#include "command/CommandRouter.h"

#include <QAction>

QAction* commandEntry(CommandRouter& router, QObject* parent, int id, const QString& caption,
                      const QIcon& icon, const QString& description)
{
    QAction* command = router.action(id);
    auto* entry = new QAction(icon, caption, parent);
    entry->setData(id);
    if (!description.isEmpty()) {
        entry->setToolTip(description);
        entry->setStatusTip(description);
    }
    // Copies enabled, checkable and checked from the shared action; it runs once now and again on
    // each changed signal of that action.
    auto sync = [entry, command] {
        entry->setEnabled(command->isEnabled());
        entry->setCheckable(command->isCheckable());
        if (command->isCheckable())
            entry->setChecked(command->isChecked());
    };
    sync();
    QObject::connect(command, &QAction::changed, entry, sync);
    // The entry routes the id itself instead of triggering the shared action; the router is
    // captured by reference, so it must outlive the entry.
    QObject::connect(entry, &QAction::triggered, command, [&router, id] { router.route(id); });
    return entry;
}
