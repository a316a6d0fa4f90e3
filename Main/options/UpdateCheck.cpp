/*
 * Checks a server for a newer program version and tells the user the result. CUpdateService::check
 * builds one CUpdateCheck per run, which fetches the version file under the base address, keeps at
 * most kBodyLimit bytes of the answer and parses it as four dotted numbers. Two single-shot timers
 * guard the fetch: one restarts on every bit of progress, the other bounds the whole run. Each run
 * ends in exactly one finished signal, after which the service deletes the run, shows a prompt and
 * emits answered.
 */
#include "options/UpdateCheck.h"

#include "options/ModuleVersion.h"
#include "ui/Prompt.h"

#include "Platform/shell/DesktopShell.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWidget>

#include <limits>

QString ModuleVersionNumbers::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

std::optional<ModuleVersionNumbers> ParseVersionNumbers(const QByteArray& text)
{
    ModuleVersionNumbers version;
    qsizetype at = 0;
    while (at < text.size() &&
           (text.at(at) == ' ' || text.at(at) == '\t' || text.at(at) == '\r' || text.at(at) == '\n'))
        ++at;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= text.size() || text.at(at) != '.')
                return std::nullopt;
            ++at;
        }
        const qsizetype first = at;
        qint64 value = 0;
        while (at < text.size() && text.at(at) >= '0' && text.at(at) <= '9') {
            value = value * 10 + (text.at(at) - '0');
            // Checked after each digit, so value never grows past INT_MAX * 10 + 9 and the qint64
            // cannot overflow.
            if (value > std::numeric_limits<int>::max())
                return std::nullopt;
            ++at;
        }
        if (at == first)
            return std::nullopt;
        version.n[i] = int(value);
    }
    return version;
}

ModuleVersionNumbers OwnVersionNumbers()
{
    ModuleVersionNumbers own;
    GetModuleVersion(own.n[0], own.n[1], own.n[2], own.n[3]);
    return own;
}

CUpdateCheck::CUpdateCheck(QNetworkAccessManager* network, const QUrl& baseAddress,
                           const ModuleVersionNumbers& own, QObject* parent)
    : QObject(parent), m_network(network), m_base(baseAddress), m_own(own)
{
    m_timer.setSingleShot(true);
    m_deadline.setSingleShot(true);
    // Both timers end the run the same way; aborting makes the reply finish, and onFinished then
    // reads m_timedOut to choose the outcome.
    const auto timedOut = [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    };
    connect(&m_timer, &QTimer::timeout, this, timedOut);
    connect(&m_deadline, &QTimer::timeout, this, timedOut);
}

CUpdateCheck::~CUpdateCheck()
{
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort raises from reaching onFinished
        // on a half-destroyed object.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

CUpdateCheck::Result CUpdateCheck::Evaluate(const QByteArray& answer, const ModuleVersionNumbers& own)
{
    const std::optional<ModuleVersionNumbers> server = ParseVersionNumbers(answer);
    if (!server)
        return {ReadError, {}};
    // The comparison uses the version type's own ordering; any answer that does not parse counts
    // as a read error rather than as up to date.
    return {*server > own ? Newer : UpToDate, *server};
}

void CUpdateCheck::start()
{
    if (isRunning())
        return;
    // Resets the state of an earlier run, so that one object can be started again once it is no
    // longer running.
    m_body.clear();
    m_cut = m_timedOut = m_done = false;
    const QUrl url = m_base.resolved(QUrl(kVersionFile));
    if (!m_network || !url.isValid() || url.host().isEmpty()) {
        // Queued, so that the caller has connected before the answer comes.
        QMetaObject::invokeMethod(
            this,
            [this] {
                finish({ConnectError, {}});
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0 (compatible; )"));
    request.setRawHeader("Accept", "*/*");
    // The answer is always fetched from the network and never stored in the cache, so a stale
    // version file cannot be read.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &CUpdateCheck::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CUpdateCheck::onFinished);
    // Any progress restarts the clock: a slow answer is not cut, one that never comes is.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { m_timer.start(m_timeoutMs); });
    // The idle timer and the overall deadline start together; only the idle timer is restarted by
    // progress.
    m_timer.start(m_timeoutMs);
    m_deadline.start(m_deadlineMs);
}

void CUpdateCheck::onReadyRead()
{
    if (!m_reply || m_cut || !m_reply->isOpen())
        return;
    // Reads no more than fits under kBodyLimit, so m_body never exceeds it.
    const qint64 room = kBodyLimit - m_body.size();
    m_body += m_reply->read(room);
    // The run is cut only when the limit is reached and more bytes are still waiting; an answer of
    // exactly kBodyLimit bytes finishes normally.
    if (m_body.size() >= kBodyLimit && m_reply->bytesAvailable() > 0) {
        // Enough for the version: the rest is not waited for.
        m_cut = true;
        m_reply->abort();
    }
}

void CUpdateCheck::onFinished()
{
    m_timer.stop();
    m_deadline.stop();
    // m_reply is already cleared when a second finished arrives, so that call does nothing.
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Drains any bytes that were still unread before the reply is released.
    onReadyRead();
    const QNetworkReply::NetworkError error = reply->error();
    m_reply.clear();
    reply->deleteLater();
    // Checked before the error code, because the cut's own abort leaves an error that would
    // otherwise be reported as a read error.
    if (m_cut) {
        finish(Evaluate(m_body, m_own));
        return;
    }
    if (m_timedOut) {
        // A timeout with nothing received counts as a connect failure; with a partial answer it
        // counts as a read failure.
        finish({m_body.isEmpty() ? ConnectError : ReadError, {}});
        return;
    }
    switch (error) {
    case QNetworkReply::NoError:
        finish(Evaluate(m_body, m_own));
        return;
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
        finish({ConnectError, {}});
        return;
    default:
        finish({ReadError, {}});
        return;
    }
}

void CUpdateCheck::finish(const Result& result)
{
    // Whichever path comes first wins; later calls, such as one from the queued failure after a
    // start, are dropped.
    if (m_done)
        return;
    m_done = true;
    Q_EMIT finished(result);
}

CUpdateService::CUpdateService(QNetworkAccessManager* network, const QUrl& baseAddress, QObject* parent)
    : QObject(parent), m_network(network), m_base(baseAddress), m_own(OwnVersionNumbers()),
      m_opener([](const QUrl& page) { return OpenAddress(page); })
{}

CUpdateCheck* CUpdateService::check(bool interactive)
{
    // Each check gets a fresh run parented to the service, with the service's current timeout and
    // deadline copied into it.
    auto* run = new CUpdateCheck(m_network, m_base, m_own, this);
    run->setTimeout(m_timeoutMs);
    run->setDeadline(m_deadlineMs);
    connect(run, &CUpdateCheck::finished, this, [this, run, interactive](const CUpdateCheck::Result& result) {
        // deleteLater rather than delete, because the run is still emitting the signal.
        run->deleteLater();
        answer(result, interactive);
    });
    run->start();
    // The run is returned so that the caller can also connect to it.
    return run;
}

void CUpdateService::answer(const CUpdateCheck::Result& result, bool interactive)
{
    const QString caption = tr("Check for updates");
    switch (result.outcome) {
    case CUpdateCheck::Newer: {
        // Only the version read from the answer is shown, never the answer's own text.
        const QString text =
            tr("A new version of Tarnwick PDF, version %1, is available. Would you like to upgrade now?")
                .arg(result.server.toString());
        // A newer version is always announced, even for a non-interactive check; the update page
        // opens only on Yes and only when an opener is set.
        if (Prompt::ask(text, caption, Prompt::YesNo, Prompt::Information, m_owner) == Prompt::Yes &&
            m_opener)
            m_opener(m_base.resolved(QUrl(CUpdateCheck::kUpdatePage)));
        break;
    }
    // The remaining outcomes are shown only for an interactive check, so a background check stays
    // silent.
    case CUpdateCheck::UpToDate:
        if (interactive)
            Prompt::message(
                tr("No updates available. You already have the latest version of Tarnwick PDF installed."),
                caption, Prompt::Information, m_owner);
        break;
    case CUpdateCheck::ConnectError:
        if (interactive)
            Prompt::message(
                tr("Could not connect to the server to get the latest version information. Please "
                   "check your Internet connection."),
                caption, Prompt::Error, m_owner);
        break;
    case CUpdateCheck::ReadError:
        if (interactive)
            Prompt::message(tr("Could not get the latest version information. Please try again later."),
                            caption, Prompt::Error, m_owner);
        break;
    }
    // Emitted for every outcome, after any prompt has closed.
    Q_EMIT answered(result.outcome, interactive);
}
