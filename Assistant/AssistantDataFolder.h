#pragma once

#include <QString>

// The data folder of both programs, the main program's, with sub (when given) below it, each
// created when missing. The workspace and repository folders of a library whose tables the
// assistant had to create go here, where the main program's imports accept them. Empty when a
// folder cannot be made.
QString AssistantDataFolder(const QString& sub = QString());

// The folder of the watch database, "Watch/" in the program's data folder; empty when it
// cannot be made.
QString AssistantWatchFolder();
