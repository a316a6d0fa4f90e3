#pragma once

class CommandMap;
class LibraryWindows;

// The import, export and watched-folder commands of the active library window and the two library
// archive commands (import a library with its password, export the active library), on the
// application's command map. An imported library opens in a window of its own.
void InstallTransferCommands(CommandMap& appCommands, LibraryWindows& windows);
