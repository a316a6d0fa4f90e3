// The entry of libpellam_propertyformats.so, the property readers as a library of their own that
// the main program loads on its first read or write of a file's properties (libgsf with GIO,
// libxml2 and libzip with libcrypto are then loaded, not at the start).

#include "propertyreaders/DocumentPropertyAccess.h"

extern "C" __attribute__((visibility("default"))) IDocumentPropertyAccess* PellamDocumentPropertyAccess()
{
    // Holds nothing between calls, so one object serves every thread and every caller.
    static DocumentPropertyAccess access;
    return &access;
}
