#pragma once

#include "store/files/FolderWalk.h"

#include <QList>
#include <QStringList>

class CLibraryDatabase;

// A rescan of a watched folder finds mostly files the library took in before. One read of what
// the library recorded below the folder and the facts the walk took of each file tell those
// apart, so that only new and changed files go through the intake one by one.
//
// By reference (sources false): drops the files whose first row (exact Path) records the size,
// times and attributes the file has now and no missing flag; links and files without facts
// stay, as only the intake can follow them. Imported (sources true): drops the sources with an
// AddedFiles record of their creation time whose library file still has its row. Only records
// whose path lies below folder are read (all of them for an empty folder). Raises
// CppSQLite3Exception.
void DropUnchangedFiles(CLibraryDatabase& database, bool sources, const QString& folder,
                        QList<WalkedFile>& files);
// The same for paths looked at one by one.
void DropUnchangedFiles(CLibraryDatabase& database, bool sources, QStringList& paths);
