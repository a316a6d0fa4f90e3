#pragma once

#include <QIcon>
#include <QList>

#include <utility>

// The icon of a command: the desktop's icon theme where it has a fitting one, else one of the
// program's own (Main/res/icons).
namespace ProgramIcons {

QIcon forCommand(int id);
// One of the program's own icons by name ("library", "pdf", "pellam-document").
QIcon own(const char* name);
// The program's icon (windows, tray, about box).
QIcon application();
// Draws the program's own icons of these commands, at these sizes in pixels, on a worker thread:
// the first painting of the buttons that show them finds them drawn.
void prepare(const QList<std::pair<int, int>>& commandsAndSizes);

} // namespace ProgramIcons
