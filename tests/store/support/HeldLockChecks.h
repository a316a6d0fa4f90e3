#pragma once

// Whether an open library still holds SQLite's locks and its journal after something else the
// process did. Closing any descriptor of a file drops every POSIX lock the process holds on it;
// an outside reader then becomes the last connection and deletes the "-wal" that the library
// still writes into, so a later write is lost when the process dies.

#include "StoreTestSupport.h"

#include <QString>

#include <gtest/gtest.h>

namespace StoreTest {

// Whether another process could take the write lock a closing last connection needs.
bool OtherProcessCouldTakeExclusive(const QString& path);
// The output of the sqlite3 shell on the file, or the reason it failed.
QString OutsideQuery(const QString& path, const QString& sql);

// Gives the open library a table "Probe" with its journal on disk, and checks that the process
// holds its locks to begin with.
testing::AssertionResult PrepareProbe(TempLibrary& library);
// After the road: another process still cannot take the write lock, an outside read leaves the
// "-wal", none of the process's descriptors names a deleted journal, and a write made now is in
// the files another process reads (so it survives a kill -9).
testing::AssertionResult KeepsItsLocksAndJournal(TempLibrary& library);

} // namespace StoreTest
