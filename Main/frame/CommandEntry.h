#pragma once

#include <QIcon>
#include <QString>

class CommandRouter;
class QAction;
class QObject;

// A menu entry of its own caption that runs the command and follows its action's state.
QAction* commandEntry(CommandRouter& router, QObject* parent, int id, const QString& caption,
                      const QIcon& icon = QIcon(), const QString& description = QString());
