#pragma once

#include <functional>

class GlobalSettings;
class IStoreHost;
class LibraryWindows;
class QObject;

// Serves the automation object on the session bus for the running program. Installed before
// the program takes its bus name, so that a call which made the bus start the program finds the
// object; requests wait in order until the event loop runs. windows gives the library windows (and through
// them the main frame) once they exist; automationStart tells whether the bus (or -Embedding, -Automation)
// started the program: such a program stays hidden until Show and ends when its last client has gone while it
// is still hidden; once shown it stays. The server's objects are children of owner. The actions
// ask through host and read the default library from settings; neither is owned.
void InstallAutomationServer(QObject& owner, IStoreHost& host, GlobalSettings& settings,
                             std::function<LibraryWindows*()> windows, std::function<bool()> automationStart);
