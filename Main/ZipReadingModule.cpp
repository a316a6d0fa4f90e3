// The entry of libpellam_zipreading.so: libzip's reader of zip archives (ZipArchiveReading.cpp),
// which the main program loads on its first import instead of at its start.

#include "transfer/ZipExtractor.h"

extern "C" __attribute__((visibility("default"))) bool PellamReadZipEntries(const QString& archivePath,
                                                                            QList<ZipEntryInfo>& entries)
{
    return ReadZipEntries(archivePath, entries);
}

extern "C" __attribute__((visibility("default"))) void
PellamExtractZip(const QString& archivePath, const QByteArray& password, const QString& folder,
                 const ZipExtractOptions& options, ZipExtraction& extraction)
{
    extraction = ExtractZip(archivePath, password, folder, options);
}
