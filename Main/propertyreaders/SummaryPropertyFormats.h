#pragma once

#include "store/properties/SummaryProperties.h"

#include <QString>
#include <QtPlugin>

// The summary properties of Office and OpenDocument files (OLE2 property sets through libgsf,
// OOXML and ODF core properties through libzip), as SummaryPropertiesReader.h and
// SummaryPropertiesWriter.h read and write them. The main program reaches them as the plugin
// libpellam_propertyformats.so, so that those libraries are not loaded at its start.
class ISummaryPropertyFormats
{
public:
    virtual ~ISummaryPropertyFormats() = default;
    virtual bool read(const QString& path, SummaryProperties& properties) = 0;
    virtual bool mayHave(const QString& path) const = 0;
    virtual SummaryWrite write(const QString& path, const SummaryProperties& values,
                               const SummaryFields& fields) = 0;
};
#define PELLAM_SUMMARY_FORMATS_IID "com.pellam.Document.SummaryPropertyFormats/1"
Q_DECLARE_INTERFACE(ISummaryPropertyFormats, PELLAM_SUMMARY_FORMATS_IID)

// The readers and writers themselves.
class SummaryPropertyFormats : public ISummaryPropertyFormats
{
public:
    bool read(const QString& path, SummaryProperties& properties) override;
    bool mayHave(const QString& path) const override;
    SummaryWrite write(const QString& path, const SummaryProperties& values,
                       const SummaryFields& fields) override;
};
