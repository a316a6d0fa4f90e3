#pragma once

#include "store/host/StoreHost.h"

// The main program's host for its user-interface code that has no library context at hand (the
// store itself is always handed its host). DefaultStoreHost until the application object
// installs its own; the host is not owned.
IStoreHost& StoreHost();
void SetStoreHost(IStoreHost* host);
