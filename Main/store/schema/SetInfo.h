#pragma once

#include <QString>

class CLibraryDatabase;

// Keys of a library's SetInfo table.
inline constexpr char kSettingIsRepository[] = "isRepository";
inline constexpr char kSettingWorkspace[] = "Workspace";
inline constexpr char kSettingRepository[] = "Repository";
inline constexpr char kSettingWorkspaceType[] = "WorkspaceType";

// No row: 0 and value untouched; else the value (NULL as empty) and 1. Database errors raise.
int GetLibrarySetting(CLibraryDatabase& database, const QString& name, QString& value);
// The same for callers that want a result: -1 on a database error.
int ReadLibrarySetting(CLibraryDatabase& database, const QString& name, QString& value);
// Returns 1. Database errors raise.
int SetLibrarySetting(CLibraryDatabase& database, const QString& name, const QString& value);
