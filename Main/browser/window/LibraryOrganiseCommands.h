#pragma once

#include <QString>

#include <memory>

class ILibraryWindow;
class CommandMap;
class CTSmartColl;
class IStoreHost;
struct DialogSeams;

// The library window's commands that open the organisation dialogs on its own library.
void RegisterOrganiseCommands(ILibraryWindow& view, CommandMap& commands);
// The same with the dialogs' seams given (tests answer in place of the user).
void RegisterOrganiseCommands(ILibraryWindow& view, CommandMap& commands, std::shared_ptr<DialogSeams> seams);

// The window's dialog seams: questions through host, a changed entry announced through the
// window's host.
DialogSeams OrganiseSeams(ILibraryWindow& view, IStoreHost& host);

// Stores smart as a new smart collection under base, "base 2", "base 3" ... (the first free name);
// its id, or -1 when it could not be stored.
int StoreNewSmartCollection(CTSmartColl& smart, const QString& base);
