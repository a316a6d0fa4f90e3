#pragma once

#include "store/properties/SummaryProperties.h"

#include <QString>

// Writes the flagged, non-empty values that differ from the file's own into the core properties
// of an OOXML package (docProps/core.xml) or the meta.xml of an ODF package. The package is
// written anew beside the original and renamed over it; every other member keeps its stored
// bytes. ODF has no category; a category alone leaves such a file unchanged.
SummaryWrite WriteSummaryPropertiesToFile(const QString& path, const SummaryProperties& values,
                                          const SummaryFields& fields);
