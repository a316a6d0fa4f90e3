#pragma once

#include "propertyreaders/DocumentPropertyAccess.h"

namespace OrganiseTest {

// The document properties of real files, for the libraries of the tests.
inline IDocumentPropertyAccess& properties()
{
    static DocumentPropertyAccess access;
    return access;
}

} // namespace OrganiseTest
