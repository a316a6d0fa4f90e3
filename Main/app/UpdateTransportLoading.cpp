/*
 * Provides the version-download transport, which looks up its start function in a separately
 * loaded module each time a download begins, so the main program needs no link to that module.
 */
#include "app/ProgramModules.h"
#include "app/UpdateTransport.h"

VersionTransport LoadedVersionTransport()
{
    return [](const QUrl& url, VersionDownload::Events events) -> std::unique_ptr<VersionDownload> {
        using StartFunction = VersionDownload* (*)(const QUrl&, VersionDownload::Events*);
        auto start = reinterpret_cast<StartFunction>(
            ProgramModuleSymbol("libpellam_updatetransport.so", "PellamStartVersionDownload"));
        // When the module or its symbol cannot be found, the download is null.
        if (!start)
            return nullptr;
        return std::unique_ptr<VersionDownload>(start(url, &events));
    };
}
