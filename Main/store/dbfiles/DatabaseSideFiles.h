#pragma once

#include <QLatin1String>

#include <array>

// The files SQLite keeps beside a database, named by adding these to the database's name. What
// they hold is part of the database: SQLite takes it in when it opens the database.
inline constexpr std::array<QLatin1String, 3> kDatabaseSideFileSuffixes = {
    QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")};
