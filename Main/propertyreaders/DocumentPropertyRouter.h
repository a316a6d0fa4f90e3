#pragma once

#include "store/properties/IDocumentPropertyAccess.h"

class ISummaryPropertyFormats;

// The document properties of the file formats the program knows: PDF files through the PDF
// component (an own instance per call), the others through the summary formats. A file that the
// process holds as a library is never opened. Holds nothing between calls, so one object serves
// every thread when the formats do.
class DocumentPropertyRouter : public IDocumentPropertyAccess
{
public:
    explicit DocumentPropertyRouter(ISummaryPropertyFormats& formats) : m_formats(formats) {}

    bool read(const QString& path, SummaryProperties& texts) override;
    bool readOpensFile(const QString& path) const override;
    SummaryWrite write(const QString& path, const SummaryProperties& values,
                       const SummaryFields& fields) override;

private:
    ISummaryPropertyFormats& m_formats;
};
