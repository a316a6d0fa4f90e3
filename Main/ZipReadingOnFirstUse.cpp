// The main program's reading of zip archives: these stand in for the ones of ZipArchiveReading.cpp
// (the linker takes the program's own objects first, so pellam_transfer's libzip code is not
// linked) and reach them in libpellam_zipreading.so, loaded on the first import. Without that
// library no archive can be opened.

#include "app/ProgramModules.h"
#include "transfer/ZipExtractor.h"

namespace {

template <typename Function> Function zipReading(const char* symbol)
{
    return reinterpret_cast<Function>(ProgramModuleSymbol("libpellam_zipreading.so", symbol));
}

} // namespace

bool ReadZipEntries(const QString& archivePath, QList<ZipEntryInfo>& entries)
{
    using Function = bool (*)(const QString&, QList<ZipEntryInfo>&);
    static const Function read = zipReading<Function>("PellamReadZipEntries");
    entries.clear();
    return read && read(archivePath, entries);
}

ZipExtraction ExtractZip(const QString& archivePath, const QByteArray& password, const QString& folder,
                         const ZipExtractOptions& options)
{
    using Function =
        void (*)(const QString&, const QByteArray&, const QString&, const ZipExtractOptions&, ZipExtraction&);
    static const Function extract = zipReading<Function>("PellamExtractZip");
    ZipExtraction extraction;
    if (extract)
        extract(archivePath, password, folder, options, extraction);
    return extraction;
}
