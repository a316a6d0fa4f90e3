#pragma once

// SQLite's program-wide settings, made as the program loads, before its first connection.
// True when they took effect (they cannot once a connection was opened).
bool SqliteSetUpForThreads();
