#pragma once

class CLibraryView;
class CommandMap;

// The library window's commands that open the organisation dialogs on its own library.
void RegisterOrganiseCommands(CLibraryView& view, CommandMap& commands);
