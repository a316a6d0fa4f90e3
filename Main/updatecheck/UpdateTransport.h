#pragma once

#include "updatecheck/UpdateCheck.h"

#include <QtPlugin>

class QNetworkAccessManager;

// The version file's download through Qt Network. The main program does not link it: it loads
// the plugin libpellam_updatetransport.so (Qt Network with Kerberos and the proxy libraries) on
// its first check.

// The plugin's interface.
class IVersionTransportPlugin
{
public:
    virtual ~IVersionTransportPlugin() = default;
    // Starts the download of url through the plugin's one network access manager.
    virtual std::unique_ptr<VersionDownload> start(const QUrl& url, VersionDownload::Events events) = 0;
};
#define PELLAM_VERSION_TRANSPORT_IID "com.pellam.Document.VersionTransport/1"
Q_DECLARE_INTERFACE(IVersionTransportPlugin, PELLAM_VERSION_TRANSPORT_IID)

// Downloads through network (borrowed), with the request headers the server expects.
VersionTransport NetworkVersionTransport(QNetworkAccessManager* network);

// The transport of the program's own plugin, loaded on the first download; a download without
// that plugin fails to connect.
VersionTransport LoadedVersionTransport();
