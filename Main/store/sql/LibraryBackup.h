#pragma once

#include <QString>

// Copies a library (or any SQLite file) through SQLite's backup API, so that a file open in
// another connection, with its WAL, is copied in a consistent state. The copy is a single file in
// rollback-journal mode; an existing target is replaced. False (and no target left behind) on failure.
bool CopyLibraryFile(const QString& source, const QString& target);
