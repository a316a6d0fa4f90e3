#pragma once

#include <QString>

class CLibraryDatabase;

// Opens a library that exists, for a scan: the file must be there and be a library (an SQLite
// file with a Files table), so that the assistant never makes a library file of its own nor
// turns another database into one. Missing tables and an old schema are then brought up to
// date as the main program does. False with why set otherwise.
bool OpenExistingLibrary(CLibraryDatabase& database, const QString& path, QString& why);
