#pragma once

#include <QString>

class CLibraryDatabase;

// Gives a library file its new path and name after the file itself was renamed; false when the
// row was not changed.
bool RenameFileRecord(CLibraryDatabase& database, int fileId, const QString& path, const QString& name);
