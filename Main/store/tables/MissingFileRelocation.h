#pragma once

#include <QString>

struct LibraryContext;

// The answers to a library file that is gone from its recorded place.
enum class RelocationResult
{
    Done,
    NoSuchRow,
    NotAFile,   // the new location holds no readable file
    CopyFailed, // repository mode: the file could not be put back into the repository
    DatabaseError
};

// Points the row at the file's new location and clears its missing flag; nothing else of the row
// changes. In repository mode the row keeps its repository path and the file found elsewhere is
// copied back there, so that the repository stays the only place the library's files live.
RelocationResult RelocateMissingFile(LibraryContext* context, int idFile, const QString& newPath);
