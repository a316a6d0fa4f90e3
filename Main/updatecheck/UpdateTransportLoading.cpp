/*
 * Loads the plugin again at each download and passes the request to it; without the plugin the
 * result is null.
 */
#include "updatecheck/UpdateTransport.h"

#include "Platform/plugins/PluginLoader.h"

VersionTransport LoadedVersionTransport()
{
    return [](const QUrl& url, VersionDownload::Events events) -> std::unique_ptr<VersionDownload> {
        auto* plugin = LoadPlugin<IVersionTransportPlugin>("libpellam_updatetransport.so");
        return plugin ? plugin->start(url, std::move(events)) : nullptr;
    };
}
