#pragma once

#include "propertyreaders/DocumentPropertyRouter.h"
#include "propertyreaders/SummaryPropertyFormats.h"

// The summary formats of the plugin libpellam_propertyformats.so (libgsf with GIO and libxml2,
// libzip with libcrypto), loaded on the first call instead of at the start. Without the plugin
// no file of those formats has properties and a write fails.
class LazySummaryPropertyFormats : public ISummaryPropertyFormats
{
public:
    bool read(const QString& path, SummaryProperties& properties) override;
    bool mayHave(const QString& path) const override;
    SummaryWrite write(const QString& path, const SummaryProperties& values,
                       const SummaryFields& fields) override;

private:
    static ISummaryPropertyFormats* formats();
};

// The main program's document properties: PDF files through the registered PDF component, the
// other formats through the plugin.
class LazyDocumentPropertyAccess : public DocumentPropertyRouter
{
public:
    LazyDocumentPropertyAccess() : DocumentPropertyRouter(m_formats) {}

private:
    LazySummaryPropertyFormats m_formats;
};
