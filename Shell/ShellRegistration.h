#pragma once

#include <QString>
#include <QStringList>

// The menu's entries in the file managers, under the user's XDG data folder: a KDE service menu,
// two Nemo actions and two Nautilus scripts, each running the menu program with the selected
// paths. Registering twice gives the same files as registering once.
namespace ShellRegistration {

// $XDG_DATA_HOME (default ~/.local/share).
QString DataHome();
// Every file that registration writes, in the order written.
QStringList Files();

// The files' texts for the program at programPath.
QString KdeServiceMenu(const QString& programPath);
QString NemoAction(const QString& programPath, bool convert);
QString NautilusScript(const QString& programPath, bool convert);

// True when every file was written.
bool Register(const QString& programPath);
// True when none of the files is left (also when they never existed).
bool Unregister();

} // namespace ShellRegistration
