#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class IUserInteraction;

// Four version numbers, compared number by number.
struct ModuleVersionNumbers
{
    std::array<int, 4> n{};
    auto operator<=>(const ModuleVersionNumbers&) const = default;
    QString toString() const;
};
// The four dotted decimal numbers the text begins with (leading blanks allowed); none when the
// text does not begin so or a number does not fit.
std::optional<ModuleVersionNumbers> ParseVersionNumbers(const QByteArray& text);

// One download of the version file as the network layer runs it (UpdateTransport.h); deleting it
// stops it. Its events come on the thread that started it.
class VersionDownload
{
public:
    enum class Failure
    {
        None,
        Connect, // no server, no route, no name, a failed handshake
        Read     // an HTTP error or a broken answer
    };
    struct Events
    {
        std::function<void()> data;     // bytes are ready to read
        std::function<void()> progress; // the answer moves on
        std::function<void()> finished; // after the last data, also after abort()
    };
    virtual ~VersionDownload() = default;
    virtual QByteArray read(qint64 most) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual bool isOpen() const = 0;
    virtual void abort() = 0;
    virtual Failure failure() const = 0;
};
// Starts the download of url; null when there is no network layer.
using VersionTransport =
    std::function<std::unique_ptr<VersionDownload>(const QUrl& url, VersionDownload::Events)>;

// One request of the version file "tarnwick/tarnwick_pro_version_status_check.txt" below the base
// address, answered by a text that begins with the newest version. Certificates are checked as
// the network layer does by default; redirects never lead from https to http. QtNetwork takes the
// place of the WinINet client CW3Client here, so the class has a name of its own.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum Outcome
    {
        Newer,    // the server's version is newer than ours
        UpToDate, // the same or older
        ConnectError,
        ReadError // an HTTP error, an empty or malformed answer
    };
    Q_ENUM(Outcome)
    struct Result
    {
        Outcome outcome = ReadError;
        ModuleVersionNumbers server; // for Newer and UpToDate
    };

    inline static const QString kVersionFile =
        QStringLiteral("tarnwick/tarnwick_pro_version_status_check.txt");
    inline static const QString kUpdatePage = QStringLiteral("tarnwick/updates.html");
    // The whole answer is read up to this many bytes; only its start matters.
    static constexpr qint64 kBodyLimit = 64 * 1024;
    // The longest a check takes, from its start to its answer.
    static constexpr int kDeadlineMs = 30000;

    UpdateCheck(VersionTransport transport, const QUrl& baseAddress, const ModuleVersionNumbers& own,
                QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Time without progress after which the check ends as a connect error.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // Time after which the check ends as an error however the server is still answering: a
    // server that trickles a byte now and then would otherwise keep it going for ever.
    void setDeadline(int ms) { m_deadlineMs = ms; }
    void start();
    bool isRunning() const { return m_download != nullptr; }

    static Result Evaluate(const QByteArray& answer, const ModuleVersionNumbers& own);

Q_SIGNALS:
    void finished(const UpdateCheck::Result& result);

private:
    void onReadyRead();
    void onFinished();
    void finish(const Result& result);

    VersionTransport m_transport;
    QUrl m_base;
    ModuleVersionNumbers m_own;
    std::unique_ptr<VersionDownload> m_download;
    std::unique_ptr<VersionDownload> m_ended;
    QByteArray m_body;
    QTimer m_timer;
    QTimer m_deadline;
    int m_timeoutMs = 30000;
    int m_deadlineMs = kDeadlineMs;
    bool m_cut = false;
    bool m_timedOut = false;
    bool m_done = false;
};

// Starts checks and answers them the way the user asked for them: an interactive check reports
// every outcome, a scheduled one only a newer version. The update page opens in the browser when
// the user says yes.
class UpdateService : public QObject
{
    Q_OBJECT

public:
    using PageOpener = std::function<bool(const QUrl& page)>;

    // user: borrowed; baseAddress: ServerBaseAddress() unless a test gives its own.
    UpdateService(VersionTransport transport, const QUrl& baseAddress, IUserInteraction& user,
                  QObject* parent = nullptr);

    void setOwnVersion(const ModuleVersionNumbers& own) { m_own = own; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setDeadline(int ms) { m_deadlineMs = ms; }
    void setPageOpener(PageOpener opener) { m_opener = std::move(opener); }
    void setOwner(QWidget* owner) { m_owner = owner; }

    // Starts one check; the answer comes when it has finished.
    UpdateCheck* check(bool interactive);
    // Shows what the outcome calls for.
    void answer(const UpdateCheck::Result& result, bool interactive);

Q_SIGNALS:
    void answered(UpdateCheck::Outcome outcome, bool interactive);

private:
    VersionTransport m_transport;
    QUrl m_base;
    IUserInteraction& m_user;
    ModuleVersionNumbers m_own;
    int m_timeoutMs = 30000;
    int m_deadlineMs = UpdateCheck::kDeadlineMs;
    PageOpener m_opener;
    QPointer<QWidget> m_owner;
};

// This program's version numbers.
ModuleVersionNumbers OwnVersionNumbers();
