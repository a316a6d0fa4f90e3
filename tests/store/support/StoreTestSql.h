#pragma once

// SQL on a test's library, for the fixtures and checks of tests outside the store; the SQL
// wrapper stays behind this file.

#include "store/query/BoundSql.h"

#include <QList>

class CLibraryDatabase;
class QSemaphore;

namespace StoreTest {

// The statement's finalize result, 0 on success; database errors raise.
int Execute(CLibraryDatabase& database, const BoundSql& sql);
// The first column of the first row as an integer; database errors raise.
int QueryInt(CLibraryDatabase& database, const BoundSql& sql);
// The first column of every row, in order; database errors raise.
QList<int> QueryInts(CLibraryDatabase& database, const BoundSql& sql);
// The row id of the connection's last insert.
qint64 LastInsertRowId(CLibraryDatabase& database);
// Releases stepping again and again while a statement of the connection runs its steps (an
// interrupt before the first step is lost); nullptr stops it. stepping must outlive that.
void SignalWhileStepping(CLibraryDatabase& database, QSemaphore* stepping);

} // namespace StoreTest
