/*
 * Runs one headless LibreOffice conversion at a time as a child process, with a private user
 * profile and a time limit. Print prepares the output folder and starts the process; onFinished
 * runs once when it ends or fails to start, and emits finished with a Result. killJob ends the
 * process group for Cancel, the time limit and the destructor. m_endedAs records why the job
 * ended: it starts as Failed and is raised to Converted only when a real PDF appears. PrintAndWait
 * wraps Print in a local event loop.
 */
#include "Platform/print/PrintToPdfService.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

namespace {

// Only the first five bytes are checked; a shorter or unreadable file is not a PDF.
bool looksLikePdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == QByteArrayLiteral("%PDF-");
}

} // namespace

PrintToPdfService::PrintToPdfService(QObject* parent) : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        // The status is set before the kill so that the resulting onFinished reports TimedOut
        // rather than Failed.
        m_endedAs = Status::TimedOut;
        killJob();
    });
}

PrintToPdfService::~PrintToPdfService()
{
    if (m_process) {
        // Disconnecting first means onFinished does not run during destruction and finished is
        // never emitted.
        m_process->disconnect(this);
        killJob();
        m_process.reset();
    }
}

QString PrintToPdfService::program() const
{
    if (!m_program.isEmpty())
        return m_program;
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool PrintToPdfService::Print(const QString& source, QSettings& profile)
{
    if (m_process)
        return false;
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isAbsolute() || !sourceInfo.isFile())
        return false;
    const QString converter = program();
    if (converter.isEmpty())
        return false;
    // The folder is made once and reused for later jobs, so the LibreOffice profile inside it is
    // kept between jobs.
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pellam-print-XXXXXX"));
        if (!m_folder->isValid()) {
            m_folder.reset();
            return false;
        }
    }
    // The previous job's output is gone before the next one starts.
    const QString outFolder = m_folder->filePath(QStringLiteral("out"));
    QDir(outFolder).removeRecursively();
    if (!QDir().mkpath(outFolder))
        return false;

    m_job = Result();
    m_job.source = sourceInfo.absoluteFilePath();
    m_job.profile = PrintProfile::Read(profile);
    // Failed stays the status unless onFinished finds the output.
    m_endedAs = Status::Failed;

    // LibreOffice expects the user installation as a file URL, not a plain path.
    const QString userProfile = QUrl::fromLocalFile(m_folder->filePath(QStringLiteral("profile"))).toString();
    const QStringList arguments = {
        QStringLiteral("-env:UserInstallation=") + userProfile,
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--convert-to"),
        PrintProfile::ConvertToArgument(m_job.source, PrintProfile::ReadMakingOptions(profile)),
        QStringLiteral("--outdir"),
        outFolder,
        m_job.source};
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(converter);
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so that the time limit kills what the launcher started too.
    m_process->setChildProcessModifier([] { ::setsid(); });
    connect(m_process.get(), &QProcess::finished, this, &PrintToPdfService::onFinished);
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so onFinished is queued; with
        // zero delay it runs after Print has returned true.
        if (error == QProcess::FailedToStart)
            QTimer::singleShot(0, this, &PrintToPdfService::onFinished);
    });
    m_clock.start();
    m_process->start();
    // The value is 0 when the start failed; every kill below checks m_pid > 0.
    m_pid = m_process->processId();
    m_limit.start(m_timeoutMs);
    return true;
}

void PrintToPdfService::Cancel()
{
    if (!m_process)
        return;
    m_endedAs = Status::Cancelled;
    killJob();
}

void PrintToPdfService::killJob()
{
    if (!m_process)
        return;
    if (m_pid > 0)
        ::kill(-pid_t(m_pid), SIGKILL);
    m_process->kill();
    // The job is over before anything else happens: the next file's values are written only then.
    m_process->waitForFinished(5000);
}

void PrintToPdfService::onFinished()
{
    // m_ending and the null check make a second call, e.g. the queued failed-start call after a
    // finished signal, do nothing.
    if (!m_process || m_ending)
        return;
    m_ending = true;
    m_limit.stop();
    if (m_pid > 0)
        ::kill(-pid_t(m_pid), SIGKILL); // nothing of the job outlives it
    m_pid = 0;
    // Moving the process out makes IsRunning false before finished is emitted, so a slot may start
    // the next job. deleteLater is used because this may run inside the process's own signal.
    std::unique_ptr<QProcess> process = std::move(m_process);
    process->disconnect(this);
    process.release()->deleteLater();

    Result result = m_job;
    result.elapsedMs = m_clock.elapsed();
    result.status = m_endedAs;
    if (m_endedAs == Status::Failed) {
        // The expected output is out/<completeBaseName>.pdf: "a.b.docx" gives "out/a.b.pdf".
        const QString written = m_folder->filePath(
            QStringLiteral("out/") + QFileInfo(result.source).completeBaseName() + QStringLiteral(".pdf"));
        if (QFileInfo(written).size() > 0 && looksLikePdf(written)) {
            result.status = Status::Converted;
            result.pdfPath = written;
        }
    }
    m_ending = false;
    Q_EMIT finished(result);
}

PrintToPdfService::Result PrintToPdfService::PrintAndWait(const QString& source, QSettings& profile)
{
    Result result;
    result.source = source;
    QEventLoop loop;
    const QMetaObject::Connection connection =
        connect(this, &PrintToPdfService::finished, &loop, [&](const Result& r) {
            result = r;
            loop.quit();
        });
    // When Print refuses, the loop never runs and the result keeps Failed with only the source
    // set.
    if (Print(source, profile))
        loop.exec();
    disconnect(connection);
    return result;
}
