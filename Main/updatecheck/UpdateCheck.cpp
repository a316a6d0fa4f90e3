/*
 * UpdateCheck fetches a version file through an injected transport, caps its body, parses four
 * dotted numbers and emits one finished result per start. UpdateService makes one check per
 * request, deletes it once it reports, and turns the result into a question or message. An idle
 * timer and a fixed deadline both abort the download; when no download can be made, a connect
 * error is posted to the event loop.
 */
#include "updatecheck/UpdateCheck.h"

#include "options/ModuleVersion.h"
#include "store/host/UserInteraction.h"

#include "Platform/shell/DesktopShell.h"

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
            // Every number after the first needs exactly one dot before it; "1..2.3.4" fails
            // because the second field has no digits.
            if (at >= text.size() || text.at(at) != '.')
                return std::nullopt;
            ++at;
        }
        const qsizetype first = at;
        qint64 value = 0;
        while (at < text.size() && text.at(at) >= '0' && text.at(at) <= '9') {
            value = value * 10 + (text.at(at) - '0');
            // Stops as soon as a number exceeds int's range, so the 64-bit accumulator never
            // overflows; "2147483648.0.0.0" fails.
            if (value > std::numeric_limits<int>::max())
                return std::nullopt;
            ++at;
        }
        // An empty field fails, as in an empty text or "1.2.3.".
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

UpdateCheck::UpdateCheck(VersionTransport transport, const QUrl& baseAddress, const ModuleVersionNumbers& own,
                         QObject* parent)
    : QObject(parent), m_transport(std::move(transport)), m_base(baseAddress), m_own(own)
{
    m_timer.setSingleShot(true);
    m_deadline.setSingleShot(true);
    // Both timers share this handler; the flag lets onFinished tell a timeout from a transport
    // failure.
    const auto timedOut = [this] {
        m_timedOut = true;
        if (m_download)
            m_download->abort();
    };
    connect(&m_timer, &QTimer::timeout, this, timedOut);
    connect(&m_deadline, &QTimer::timeout, this, timedOut);
}

// The download, when one runs, stops with its own deletion.
UpdateCheck::~UpdateCheck() = default;

UpdateCheck::Result UpdateCheck::Evaluate(const QByteArray& answer, const ModuleVersionNumbers& own)
{
    const std::optional<ModuleVersionNumbers> server = ParseVersionNumbers(answer);
    if (!server)
        return {ReadError, {}};
    // Only a strictly greater server version is Newer; an equal or lower one is UpToDate.
    return {*server > own ? Newer : UpToDate, *server};
}

void UpdateCheck::start()
{
    if (isRunning())
        return;
    // Releases the download kept from the previous run and resets the flags, so the same object
    // can check again.
    m_ended.reset();
    m_body.clear();
    m_cut = m_timedOut = m_done = false;
    const QUrl url = m_base.resolved(QUrl(kVersionFile));
    // Without a transport, or with an address that has no host, no download is made and the check
    // ends with ConnectError.
    if (m_transport && url.isValid() && !url.host().isEmpty()) {
        VersionDownload::Events events;
        events.data = [this] { onReadyRead(); };
        // Any progress restarts the clock: a slow answer is not cut, one that never comes is.
        events.progress = [this] { m_timer.start(m_timeoutMs); };
        events.finished = [this] { onFinished(); };
        m_download = m_transport(url, std::move(events));
    }
    if (!m_download) {
        // Queued, so that the caller has connected before the answer comes.
        QMetaObject::invokeMethod(
            this,
            [this] {
                finish({ConnectError, {}});
            },
            Qt::QueuedConnection);
        return;
    }
    // The deadline is started once and never restarted, so it bounds the whole check even while
    // data keeps arriving.
    m_timer.start(m_timeoutMs);
    m_deadline.start(m_deadlineMs);
}

void UpdateCheck::onReadyRead()
{
    if (!m_download || m_cut || !m_download->isOpen())
        return;
    // At most kBodyLimit bytes are kept in total; once the limit is reached with bytes still
    // waiting, the download is marked cut and aborted.
    const qint64 room = kBodyLimit - m_body.size();
    m_body += m_download->read(room);
    if (m_body.size() >= kBodyLimit && m_download->bytesAvailable() > 0) {
        // Enough for the version: the rest is not waited for.
        m_cut = true;
        m_download->abort();
    }
}

void UpdateCheck::onFinished()
{
    m_timer.stop();
    m_deadline.stop();
    if (!m_download)
        return;
    // Collects bytes that arrived together with the end before the download is moved away.
    onReadyRead();
    const VersionDownload::Failure failure = m_download->failure();
    // Kept until the next start or the end of the check: this may run inside the download's own call.
    m_ended = std::move(m_download);
    // A body cut at the limit is evaluated before timeouts and failures, so the abort is not taken
    // for an error.
    if (m_cut) {
        finish(Evaluate(m_body, m_own));
        return;
    }
    if (m_timedOut) {
        // A timeout with nothing received counts as no connection; with some bytes received, it
        // counts as a read error.
        finish({m_body.isEmpty() ? ConnectError : ReadError, {}});
        return;
    }
    switch (failure) {
    case VersionDownload::Failure::None:
        finish(Evaluate(m_body, m_own));
        return;
    case VersionDownload::Failure::Connect:
        finish({ConnectError, {}});
        return;
    case VersionDownload::Failure::Read:
        finish({ReadError, {}});
        return;
    }
}

void UpdateCheck::finish(const Result& result)
{
    if (m_done)
        return;
    m_done = true;
    Q_EMIT finished(result);
}

UpdateService::UpdateService(VersionTransport transport, const QUrl& baseAddress, IUserInteraction& user,
                             QObject* parent)
    : QObject(parent), m_transport(std::move(transport)), m_base(baseAddress), m_user(user),
      m_own(OwnVersionNumbers()), m_opener([](const QUrl& page) { return OpenAddress(page); })
{}

UpdateCheck* UpdateService::check(bool interactive)
{
    // Each check is a child of the service and is deleted later from its own finished handler, so
    // it is never destroyed inside its own emit.
    auto* run = new UpdateCheck(m_transport, m_base, m_own, this);
    run->setTimeout(m_timeoutMs);
    run->setDeadline(m_deadlineMs);
    connect(run, &UpdateCheck::finished, this, [this, run, interactive](const UpdateCheck::Result& result) {
        run->deleteLater();
        answer(result, interactive);
    });
    run->start();
    return run;
}

void UpdateService::answer(const UpdateCheck::Result& result, bool interactive)
{
    const QString caption = tr("Check for updates");
    switch (result.outcome) {
    case UpdateCheck::Newer: {
        // Only the version read from the answer is shown, never the answer's own text.
        const QString text =
            tr("A new version of Tarnwick PDF, version %1, is available. Would you like to upgrade now?")
                .arg(result.server.toString());
        // The update page opens only on Yes and only when an opener is set; its address is
        // resolved against the same base as the version file.
        if (m_user.ask(text, caption, IUserInteraction::YesNo, IUserInteraction::Information, m_owner) ==
                IUserInteraction::Yes &&
            m_opener)
            m_opener(m_base.resolved(QUrl(UpdateCheck::kUpdatePage)));
        break;
    }
    case UpdateCheck::UpToDate:
        // Up-to-date and error results are reported only to an interactive check; a background
        // check stays silent unless a newer version exists.
        if (interactive)
            m_user.message(
                tr("No updates available. You already have the latest version of Tarnwick PDF installed."),
                caption, IUserInteraction::Information, m_owner);
        break;
    case UpdateCheck::ConnectError:
        if (interactive)
            m_user.message(tr("Could not connect to the server to get the latest version information. Please "
                              "check your Internet connection."),
                           caption, IUserInteraction::Error, m_owner);
        break;
    case UpdateCheck::ReadError:
        if (interactive)
            m_user.message(tr("Could not get the latest version information. Please try again later."),
                           caption, IUserInteraction::Error, m_owner);
        break;
    }
    // Emitted for every outcome, after any question or message has been answered.
    Q_EMIT answered(result.outcome, interactive);
}
