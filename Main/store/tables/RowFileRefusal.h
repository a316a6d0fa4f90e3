#pragma once

#include <QString>

class CLibraryDatabase;

// Why no write may truncate, replace or remove the file path names: it is, in whatever spelling,
// the file of a row of the library other than exceptId (a missing row's file too: a write there
// would give the row bytes it never had), as a message naming it and the row. Empty when it is
// none. A row that cannot be looked up refuses: a row's only copy is worth more than a write.
QString RowFileRefusal(CLibraryDatabase& database, const QString& path, int exceptId = -1);

// ProtectedFileRefusal (store/dbfiles/ProtectedFiles.h), then RowFileRefusal when a library is
// given: the one question a road asks before it writes over or removes path.
QString WriteTargetRefusal(CLibraryDatabase* database, const QString& path, int exceptId = -1);
