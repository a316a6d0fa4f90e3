/*
 * Walks the row files in order, passing present files straight through and handing each gone file
 * to the resolver, while collecting the file ids to go on with and whether the list must be read
 * again.
 */
#include "browser/window/MissingRows.h"

#include "browser/missingfiles/MissingFileResolver.h"

MissingRowsOutcome ResolveMissingRows(const MissingFileResolver& resolver,
                                      const QList<LibraryCommands::RowFile>& files, bool several,
                                      const std::function<bool(const LibraryCommands::RowFile&)>& gone)
{
    MissingRowsOutcome outcome;
    bool confirmed = false;
    for (const LibraryCommands::RowFile& file : files) {
        if (!gone(file)) {
            outcome.fileIds << file.id;
            continue;
        }
        // After a cancel, gone files are skipped without asking, but present files later in the
        // list still land in fileIds.
        if (outcome.cancelled)
            continue;
        // The go-through question is asked at most once, and only when the first gone file is
        // reached; declining it counts as a cancel.
        if (several && !confirmed) {
            if (!resolver.confirmGoThrough()) {
                outcome.cancelled = true;
                continue;
            }
            confirmed = true;
        }
        switch (resolver.resolve({file.id, file.path, file.name})) {
        case MissingFileResolver::Outcome::Removed:
            outcome.changed = true;
            break;
        case MissingFileResolver::Outcome::Relocated:
            outcome.changed = true;
            outcome.fileIds << file.id;
            break;
        case MissingFileResolver::Outcome::NotRelocated:
        // Such files are dropped from fileIds yet leave changed false.
        case MissingFileResolver::Outcome::Kept:
            break;
        case MissingFileResolver::Outcome::Cancelled:
            outcome.cancelled = true;
            break;
        }
    }
    return outcome;
}
