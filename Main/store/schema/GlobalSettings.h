#pragma once

#include <QString>

class CLibraryDatabase;
class IStoreHost;

// The process's global settings database "DefaultLibrary.twk", opened once at start-up.
extern CLibraryDatabase GlobalSettingsDatabase;

// Opens the global settings database at path and creates its tables; false when the connection fails.
bool OpenGlobalSettings(const QString& path, IStoreHost& host);
// Creates defaultlibrary and globalsetting; a new globalsetting gets the folder for new libraries
// (the host's data folder). Returns 1; ends the process through the host when the data folder
// cannot be made.
int CreateGlobalSettingsTables(IStoreHost& host);

// Records the default library; 1 on success, 0 on a database error, which keeps the previous row.
int SetDefaultLibrary(const QString& path);
// No row: 1 and path untouched; else the stored path (NULL as empty) and 1; 0 on a database error.
int GetDefaultLibrary(QString& path);
// Returns 1; database errors raise.
int SetDefaultLibraryFolder(const QString& folder);
// 1 with the folder, 0 when no row; database errors raise.
int GetDefaultLibraryFolder(QString& folder);
