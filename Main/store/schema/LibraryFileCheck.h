#pragma once

#include <QString>

// What lies at a path, found by reading it only: nothing is written to the file and nothing is
// left beside it.
enum class LibraryFileKind
{
    Library,    // a SQLite file with the tables every library has had since its first version
    Empty,      // a zero-length file or a database without any table: may become a new library
    Missing,    // nothing at the path: may become a new library
    NotLibrary, // a folder, another program's file, a damaged file
};

LibraryFileKind CheckLibraryFile(const QString& path);
// True only for an existing library; the one test every road that opens a library uses.
bool IsLibraryFile(const QString& path);
// The schema version stored in a library, read without writing; -1 when there is none.
int StoredLibraryVersion(const QString& path);
// The version text of the SQLite library the program runs with.
QString SqliteLibraryVersion();
