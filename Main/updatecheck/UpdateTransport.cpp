/*
 * Wraps a QNetworkReply behind the VersionDownload interface and builds the transport that starts
 * such downloads through a borrowed QNetworkAccessManager. Each download connects the caller's
 * three events to the reply's signals and reads through the reply while it lives. On destruction
 * it disconnects those events, aborts the reply and defers its deletion.
 */
#include "updatecheck/UpdateTransport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

class NetworkDownload : public VersionDownload
{
public:
    NetworkDownload(QNetworkReply* reply, Events events) : m_reply(reply)
    {
        // The connections are kept so the destructor can cut them before abort(), which emits
        // finished; without that the event would reach a check that is already ending.
        m_connections = {
            QObject::connect(reply, &QNetworkReply::readyRead, reply, std::move(events.data)),
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply, std::move(events.progress)),
            QObject::connect(reply, &QNetworkReply::finished, reply, std::move(events.finished)),
        };
    }
    ~NetworkDownload() override
    {
        // The reply may already be gone, since the QPointer is nulled when it is deleted; then
        // there is nothing to stop.
        if (!m_reply)
            return;
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
        m_reply->abort();
        // Not inside the reply's own signal, from which the check may end.
        m_reply->deleteLater();
    }

    QByteArray read(qint64 most) override { return m_reply ? m_reply->read(most) : QByteArray(); }
    qint64 bytesAvailable() const override { return m_reply ? m_reply->bytesAvailable() : 0; }
    bool isOpen() const override { return m_reply && m_reply->isOpen(); }
    void abort() override
    {
        if (m_reply)
            m_reply->abort();
    }
    Failure failure() const override
    {
        // A reply that has been deleted counts as a failure to connect.
        if (!m_reply)
            return Failure::Connect;
        // Errors raised before any server answered become Connect; everything else becomes Read.
        // For example, HostNotFoundError gives Connect, while ContentNotFoundError (an HTTP 404)
        // falls to the default and gives Read.
        switch (m_reply->error()) {
        case QNetworkReply::NoError:
            return Failure::None;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::UnknownNetworkError:
            return Failure::Connect;
        default:
            return Failure::Read;
        }
    }

private:
    // With a QPointer, a reply deleted elsewhere makes read() return empty, bytesAvailable()
    // return 0 and failure() return Connect, instead of using a dangling pointer.
    QPointer<QNetworkReply> m_reply;
    std::array<QMetaObject::Connection, 3> m_connections;
};

} // namespace

VersionTransport NetworkVersionTransport(QNetworkAccessManager* network)
{
    // The manager is only watched: once it is deleted, each call returns null, which callers treat
    // as having no network layer.
    QPointer<QNetworkAccessManager> manager(network);
    return [manager](const QUrl& url, VersionDownload::Events events) -> std::unique_ptr<VersionDownload> {
        if (!manager)
            return nullptr;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0 (compatible; )"));
        request.setRawHeader("Accept", "*/*");
        // The file always comes from the network and is never saved to the cache, so each check
        // sees the server's current text.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        // From here the download owns the reply and deletes it when the download itself is
        // destroyed.
        return std::make_unique<NetworkDownload>(manager->get(request), std::move(events));
    };
}
