/*
 * Defines the lcStore category object that the header declares.
 */
#include "store/host/StoreLogging.h"

Q_LOGGING_CATEGORY(lcStore, "pellam.store")
