#include "store/files/FileCountLimit.h"

#include "store/host/StoreHost.h"

int FileCountLimit(IStoreHost& host)
{
    bool ok = false;
    const int stored = host.option(kMaximumFilesOption, 0).toInt(&ok);
    // A negative limit would let no file through at all.
    return ok && stored > 0 ? stored : kDefaultFileCountLimit;
}
