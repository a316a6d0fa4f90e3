#include "store/sql/SqliteSetup.h"

#include <sqlite3.h>

namespace {

// Without its allocation statistics SQLite takes no program-wide lock around every allocation:
// the window's connection and the panes' worker connections then never wait on each other.
const bool kSetUp = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

} // namespace

bool SqliteSetUpForThreads()
{
    return kSetUp;
}
