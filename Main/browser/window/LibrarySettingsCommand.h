#pragma once

class ILibraryWindow;
class CommandMap;
class IStoreHost;
struct DialogSeams;
struct LibrarySettings;

// "文件库 设置" of a library window: the settings dialog, then its changes applied while the
// assistant is stopped, so that it never scans with half of the new settings.
namespace LibrarySettingsCommand {

void Install(ILibraryWindow& view, CommandMap& commands, IStoreHost& host);

// The dialog over the window's settings; after OK the changes are applied.
void Run(ILibraryWindow& view, DialogSeams& seams);

// In this order: the assistant is stopped; the window and its library take the settings (leaving
// repository mode first takes back every working copy in the workspace folder, listed or not);
// the window is read again; the library is reported with its mode; the assistant starts again.
// wasDefault tells whether the library was the default library before. False when the library
// refused a setting (the assistant starts again all the same).
bool Apply(ILibraryWindow& view, const LibrarySettings& chosen, bool wasDefault, DialogSeams& seams);

} // namespace LibrarySettingsCommand
