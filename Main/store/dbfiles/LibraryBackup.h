#pragma once

#include <QString>

// Copies a library (or any SQLite file) through SQLite's backup API, so that a file open in
// another connection, with its WAL, is copied in a consistent state. The copy is a single file in
// rollback-journal mode; an existing target is replaced, unless no write may replace it
// (ProtectedFileRefusal). False (and no target left behind) on failure.
// A scratch copy, read once and removed, is written without waiting for the disk: a crash loses
// nothing anyone keeps.
enum class CopyDurability
{
    Synced,
    Scratch,
};
bool CopyLibraryFile(const QString& source, const QString& target,
                     CopyDurability durability = CopyDurability::Synced);

// QFile::copy (false when target exists), except that a database this process holds a connection
// to is copied through SQLite as above: a descriptor of our own on it would drop the process's
// locks on the file when closed.
bool CopyFileKeepingLocks(const QString& source, const QString& target);
