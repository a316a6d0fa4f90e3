#pragma once

#include "store/properties/IDocumentPropertyAccess.h"

// The main program's document properties: the readers of the file formats (libgsf with GIO and
// libxml2, libzip with libcrypto) lie in a library of their own, loaded on the first read or write
// instead of at the start. Without that library a read finds nothing and a write fails.
class LazyDocumentPropertyAccess : public IDocumentPropertyAccess
{
public:
    bool read(const QString& path, SummaryProperties& texts) override;
    bool readOpensFile(const QString& path) const override;
    SummaryWrite write(const QString& path, const SummaryProperties& values,
                       const SummaryFields& fields) override;

private:
    // The readers' own object, loaded on the first call; null when the library is missing.
    static IDocumentPropertyAccess* formats();
};
