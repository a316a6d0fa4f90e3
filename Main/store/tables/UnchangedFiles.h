#pragma once

#include <QStringList>

class CLibraryDatabase;

// A rescan of a watched folder finds mostly files the library took in before. One read of what
// the library recorded and one look at each file tell those apart, so that only new and changed
// files go through the intake one by one.
//
// By reference (sources false): drops the paths whose first row (exact Path) records the size,
// times and attributes the file has now and no missing flag; symbolic links stay, as the intake
// follows them. Imported (sources true): drops the sources with an AddedFiles record of their
// creation time whose library file still has its row. Raises CppSQLite3Exception.
void DropUnchangedFiles(CLibraryDatabase& database, bool sources, QStringList& paths);
