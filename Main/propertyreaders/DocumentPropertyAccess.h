#pragma once

#include "propertyreaders/DocumentPropertyRouter.h"
#include "propertyreaders/SummaryPropertyFormats.h"

// The document properties with the summary formats linked, for the programs and tests that link
// libgsf and libzip (the main program loads them as a plugin: app/DocumentPropertyLoading.h).
class DocumentPropertyAccess : public DocumentPropertyRouter
{
public:
    DocumentPropertyAccess() : DocumentPropertyRouter(m_linked) {}

private:
    SummaryPropertyFormats m_linked;
};
