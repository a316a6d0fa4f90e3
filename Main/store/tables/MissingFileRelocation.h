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
    Refused,    // the new location or the repository path is a file no row may take or no write replace
    DatabaseError
};

// Points the row at the file's new location and clears its missing flag; nothing else of the row
// changes. In repository mode the row keeps its repository path and the file found elsewhere is
// copied back there, so that the repository stays the only place the library's files live. A
// new location that is another row's file, an open database or one of the program's own, and a
// repository path that no write may replace, are refused, with the reason in refusal.
RelocationResult RelocateMissingFile(LibraryContext* context, int idFile, const QString& newPath,
                                     QString* refusal = nullptr);
