#pragma once

#include "browser/window/LibraryCommands.h"

#include <QList>

#include <functional>

class MissingFileResolver;

// What going through the gone files among some rows leaves to do.
struct MissingRowsOutcome
{
    // The user ended the operation, or a failure that was shown ended it; no further file was asked
    // about.
    bool cancelled = false;
    // An entry was removed or pointed at its new place: the list is to be read again.
    bool changed = false;
    // The files to go on with, in row order: those present and those found at their new place.
    QList<int> fileIds;
};

// Asks about each gone file in row order: when several rows are involved, first once whether to go
// through them; then per file whether its entry goes or where it is now.
MissingRowsOutcome ResolveMissingRows(const MissingFileResolver& resolver,
                                      const QList<LibraryCommands::RowFile>& files, bool several,
                                      const std::function<bool(const LibraryCommands::RowFile&)>& gone);
