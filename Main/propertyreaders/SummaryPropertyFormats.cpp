/*
 * Forwards each summary-format call unchanged to the free functions: read and mayHave go to the
 * reader, which checks the extension before opening anything, and write goes to the package
 * writer.
 */
#include "propertyreaders/SummaryPropertyFormats.h"

#include "propertyreaders/SummaryPropertiesReader.h"
#include "propertyreaders/SummaryPropertiesWriter.h"

bool SummaryPropertyFormats::read(const QString& path, SummaryProperties& properties)
{
    return ReadSummaryProperties(path, properties);
}

bool SummaryPropertyFormats::mayHave(const QString& path) const
{
    return MayHaveSummaryProperties(path);
}

SummaryWrite SummaryPropertyFormats::write(const QString& path, const SummaryProperties& values,
                                           const SummaryFields& fields)
{
    return WriteSummaryPropertiesToFile(path, values, fields);
}
