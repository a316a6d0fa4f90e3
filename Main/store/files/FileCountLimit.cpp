#include "store/files/FileCountLimit.h"

#include "store/host/StoreHost.h"

int FileCountLimit()
{
    bool ok = false;
    const int stored = StoreHost().option(kMaximumFilesOption, 0).toInt(&ok);
    // A negative limit would let no file through at all.
    return ok && stored > 0 ? stored : kDefaultFileCountLimit;
}
