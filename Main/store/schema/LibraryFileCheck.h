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
// Why a library path cannot be opened as a library, for the user's message.
enum class LibraryTrouble
{
    None,
    Missing,
    NotLibrary,     // no SQLite database, or another program's
    Damaged,        // a SQLite database cut short or overwritten
    ReadOnlyFolder, // its journals cannot be made beside it
    NewerFormat,    // written by a newer program in a format this one reads but never writes
};
LibraryTrouble CheckLibraryTrouble(const QString& path);
// True for a database whose header asks for a newer SQLite to write it; it is opened read-only.
bool IsNewerWriteFormat(const QString& path);

// The schema version stored in a library, read without writing; -1 when there is none.
int StoredLibraryVersion(const QString& path);
// The version text of the SQLite library the program runs with.
QString SqliteLibraryVersion();
