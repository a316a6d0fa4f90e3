#pragma once

#include <QString>

#include <functional>

class CommandMap;

// The import, export and watched-folder commands of the active library window and the two library
// archive commands (import a library with its password, export the active library), on the
// application's command map. openLibrary opens an imported library in a window of its own.
void InstallTransferCommands(CommandMap& appCommands, std::function<bool(const QString&)> openLibrary);
