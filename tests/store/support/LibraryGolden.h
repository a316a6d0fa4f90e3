#pragma once

// The stored form of a library at the current version, written out by hand from the file format,
// so that a change of any CREATE text or default row shows.

#include "store/schema/LibraryDatabase.h"

#include <QStringList>

namespace StoreTest {

// "type|name|tbl_name|sql" of every sqlite_master entry of a current library, sorted.
QStringList ExpectedSchemaRows();
// Every row of every table that the library's own content consists of, for comparing two
// libraries (SetInfo's folder texts are left out: they name the data folder and a new GUID).
QStringList ContentRows(CLibraryDatabase& database);

} // namespace StoreTest
