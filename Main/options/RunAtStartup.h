#pragma once

#include <QString>

// Starting with the session: an XDG autostart entry "pellam-document.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart), whose Exec line runs the program file.
namespace RunAtStartup {

// The entry's path; tests point the folder elsewhere through XDG_CONFIG_HOME.
QString entryPath();
// The Exec value for the program path: quoted by the desktop-entry rules, so that a path with
// spaces or quotes runs the same file.
QString execLine(const QString& programPath);

} // namespace RunAtStartup

// Writes the entry for the program file (this program's own when empty); false when the folder or
// the file cannot be written.
bool AddRunAtStartup(const QString& programPath = QString());
// Removes the entry; false when it exists and cannot be removed.
bool RemoveRunAtStartup();
// True when the entry exists and runs a program.
bool IsRunAtStartup();
