#pragma once

#include <QIcon>

// The icon of a command: the desktop's icon theme where it has a fitting one, else one of the
// program's own (Main/res/icons).
namespace ProgramIcons {

QIcon forCommand(int id);
// One of the program's own icons by name ("library", "pdf", "pellam-document").
QIcon own(const char* name);
// The program's icon (windows, tray, about box).
QIcon application();

} // namespace ProgramIcons
