#pragma once

#include "store/properties/SummaryProperties.h"

#include <QString>

// Which of the six summary properties a write carries.
struct SummaryFields
{
    bool title = false;
    bool subject = false;
    bool author = false;
    bool category = false;
    bool keywords = false;
    bool comments = false;
};

enum class SummaryWrite
{
    Written,
    // Nothing flagged said something new; the file was not touched.
    Unchanged,
    // The file's type keeps no properties that can be written (plain files).
    Unsupported,
    // A classic Office (OLE2) file: rewriting its compound storage could lose what it holds, so
    // it is left alone.
    Refused,
    // The write did not succeed; the file is as it was.
    Failed
};

// Writes the flagged, non-empty values that differ from the file's own into the core properties
// of an OOXML package (docProps/core.xml) or the meta.xml of an ODF package. The package is
// written anew beside the original and renamed over it; every other member keeps its stored
// bytes. ODF has no category; a category alone leaves such a file unchanged.
SummaryWrite WriteSummaryPropertiesToFile(const QString& path, const SummaryProperties& values,
                                          const SummaryFields& fields);
