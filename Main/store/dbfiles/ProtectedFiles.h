#pragma once

#include <QLatin1String>
#include <QString>

// The program's own databases in its data folder: the global settings and, under "Watch/", the
// assistant's watch database.
inline constexpr QLatin1String kGlobalSettingsFileName("DefaultLibrary.twk");
inline constexpr QLatin1String kWatchFolderName("Watch");
inline constexpr QLatin1String kWatchDatabaseFileName("watch.twk");

// Where the two live for this user (the data folder is not created).
QString GlobalSettingsDatabasePath();
QString WatchDatabasePath();

// Why no write of the programs may truncate, replace or remove the file path names, whatever its
// spelling, as a message naming it: a database this process holds a connection to (or one of its
// journals), or the global settings or watch database even while nobody holds it. Empty when the
// path names none of them. Every road that writes over or removes a file by path asks first; the
// library's own rows are asked about through RowFileRefusal (store/tables/RowFileRefusal.h).
QString ProtectedFileRefusal(const QString& path);
