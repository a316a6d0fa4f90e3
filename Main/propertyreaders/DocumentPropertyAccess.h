#pragma once

#include "store/properties/IDocumentPropertyAccess.h"

// The document properties of the file formats the program knows: PDF files through the PDF
// component (an own instance per call), OLE2 property sets through libgsf, OOXML and ODF core
// properties through libzip. Holds nothing between calls, so one object serves every thread.
class DocumentPropertyAccess : public IDocumentPropertyAccess
{
public:
    bool read(const QString& path, SummaryProperties& texts) override;
    bool readOpensFile(const QString& path) const override;
    SummaryWrite write(const QString& path, const SummaryProperties& values,
                       const SummaryFields& fields) override;
};
