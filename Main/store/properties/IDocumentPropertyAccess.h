#pragma once

#include "store/properties/SummaryProperties.h"

#include <QString>

// How the store reads and writes the properties inside document files. The store links no file
// format; the programs hand it the implementation that does (readers/DocumentPropertyAccess.h),
// tests may hand a stand-in.
class IDocumentPropertyAccess
{
public:
    virtual ~IDocumentPropertyAccess() = default;

    // The texts of the file at path. A PDF file (".pdf" in any letter case) gives its title,
    // author, subject and keywords, empty when it cannot be read; other files their summary
    // properties. False when a non-PDF file has no property storage that can be read; the texts
    // are then empty.
    virtual bool read(const QString& path, SummaryProperties& texts) = 0;
    // False when read never opens a file of this path's type (it carries no properties), so that
    // the file's disk facts, its access time too, stay as they were read before.
    virtual bool readOpensFile(const QString& /*path*/) const { return true; }
    // Writes the flagged, non-empty values that differ from the file's own into the file: a PDF
    // file its title, subject, author and keywords, OOXML and ODF packages their core properties.
    // Nothing is written when nothing differs.
    virtual SummaryWrite write(const QString& path, const SummaryProperties& values,
                               const SummaryFields& fields) = 0;
};
