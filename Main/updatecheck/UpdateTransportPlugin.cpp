// The plugin libpellam_updatetransport.so: the update check's downloads through Qt Network.

#include "updatecheck/UpdateTransport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

class UpdateTransportPlugin : public QObject, public IVersionTransportPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PELLAM_VERSION_TRANSPORT_IID)
    Q_INTERFACES(IVersionTransportPlugin)

public:
    std::unique_ptr<VersionDownload> start(const QUrl& url, VersionDownload::Events events) override
    {
        // One network access manager for the program's checks, made on the first one.
        if (!m_transport)
            m_transport = NetworkVersionTransport(new QNetworkAccessManager(QCoreApplication::instance()));
        return m_transport(url, std::move(events));
    }

private:
    VersionTransport m_transport;
};

#include "UpdateTransportPlugin.moc"
