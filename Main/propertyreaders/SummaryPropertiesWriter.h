#pragma once

#include "store/properties/SummaryProperties.h"

#include <QString>

// Writes the flagged values that differ from the file's own into the core properties of an OOXML
// package (docProps/core.xml) or the meta.xml of an ODF package; a flagged empty value removes
// the property. The package is written anew beside the original and renamed over it; every other
// member keeps its stored bytes. ODF keeps the category as the user-defined property "Category".
SummaryWrite WriteSummaryPropertiesToFile(const QString& path, const SummaryProperties& values,
                                          const SummaryFields& fields);
