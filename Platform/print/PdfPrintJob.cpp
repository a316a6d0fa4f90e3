/*
 * Runs a print job as a chain of asynchronous steps. An optional qpdf run first cuts the requested
 * pages into a temporary file. The document is then either copied into the target's output file or
 * sent to a printer by lp. Start validates the request and picks the path. run starts one QProcess
 * at a time under a shared single-shot timer, and each good exit calls the next step through a
 * member pointer. Every failure path and both successful ones end in end, which stops the timer,
 * clears the running flag and temporary folder, and emits finished.
 */
#include "Platform/print/PdfPrintJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

namespace {} // namespace

// The one timer covers whichever step is running. Its kill makes the process finish abnormally,
// which the finished handler reports as a failure.
PdfPrintJob::PdfPrintJob(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->kill();
    });
}

PdfPrintJob::~PdfPrintJob()
{
    if (m_process) {
        // Disconnected first so that the process's finished signal cannot call back into an object
        // being destroyed.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

void PdfPrintJob::setPrograms(const QString& qpdf, const QString& lp)
{
    m_qpdf = qpdf;
    m_lp = lp;
}

// Builds a new file holding only the chosen pages. For example, first 3 and last 5 give the range
// "3-5".
QStringList PdfPrintJob::CutArguments(const QString& source, int first, int last, const QString& out)
{
    return {QStringLiteral("--empty"),
            QStringLiteral("--pages"),
            source,
            QStringLiteral("%1-%2").arg(first).arg(last),
            QStringLiteral("--"),
            out};
}

QStringList PdfPrintJob::PrintArguments(const QString& file, const Target& target)
{
    QStringList arguments;
    if (!target.printerName.isEmpty())
        arguments << QStringLiteral("-d") << target.printerName;
    // One copy adds no -n, leaving lp's default.
    if (target.copies > 1)
        arguments << QStringLiteral("-n") << QString::number(target.copies);
    // The file after "--": a name that starts with "-" is never read as an option.
    arguments << QStringLiteral("--") << file;
    return arguments;
}

bool PdfPrintJob::Start(const QString& source, int first, int last, int pageCount, const Target& target)
{
    // Refuses a second job while one runs, and any range outside 1 to pageCount. For example,
    // first 2 with last 1 is refused.
    if (m_running || pageCount < 1 || first < 1 || last < first || last > pageCount ||
        !QFileInfo(source).isFile())
        return false;
    m_source = source;
    m_target = target;
    m_document = source;
    m_running = true;
    // The whole document needs no cut, so qpdf is not run.
    if (first == 1 && last == pageCount) {
        // The whole document: handed over as it is, at the next turn so that finished() always
        // follows Start.
        QTimer::singleShot(0, this, [this] {
            if (m_running)
                deliver();
        });
        return true;
    }
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pellam-print-XXXXXX"));
    if (!m_work->isValid()) {
        // A refused start emits no finished signal.
        m_running = false;
        return false;
    }
    m_document = m_work->filePath(QStringLiteral("pages.pdf"));
    Q_EMIT progress(tr("正在提取第 %1 至 %2 页...").arg(first).arg(last));
    // A program set through setPrograms wins. Otherwise qpdf is looked up on the search path, and
    // an empty result makes run fail the job.
    const QString qpdf = m_qpdf.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("qpdf")) : m_qpdf;
    run(qpdf, CutArguments(source, first, last, m_document), &PdfPrintJob::afterCut);
    return true;
}

void PdfPrintJob::Cancel()
{
    if (!m_running)
        return;
    if (m_process) {
        // Disconnecting before the kill keeps the finished handler from running the next step. The
        // job then ends as failed with no message.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
        m_process->deleteLater();
        m_process = nullptr;
    }
    end(false);
}

void PdfPrintJob::run(const QString& program, const QStringList& arguments, void (PdfPrintJob::*next)())
{
    if (program.isEmpty()) {
        end(false, tr("找不到打印所需的程序"));
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    // Merged so that the output read at exit includes the program's error text, which becomes the
    // failure message.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
        // Only a failure to start is handled here, since no finished signal follows it. Crashes
        // and timer kills arrive through finished.
        if (error != QProcess::FailedToStart)
            return;
        m_process->deleteLater();
        m_process = nullptr;
        end(false, tr("无法启动 %1").arg(program));
    });
    connect(m_process, &QProcess::finished, this, [this, next](int code, QProcess::ExitStatus status) {
        const QString output = QString::fromLocal8Bit(m_process->readAll()).trimmed();
        m_process->deleteLater();
        m_process = nullptr;
        m_timer->stop();
        // qpdf answers 3 when it succeeded with warnings.
        if (status != QProcess::NormalExit || (code != 0 && code != 3)) {
            end(false, output);
            return;
        }
        (this->*next)();
    });
    m_timer->start(kTimeoutMs);
    m_process->start();
}

void PdfPrintJob::afterCut()
{
    // A success code is not enough; the cut file must also exist.
    if (!QFileInfo(m_document).isFile()) {
        end(false, tr("无法提取所选页面"));
        return;
    }
    deliver();
}

void PdfPrintJob::deliver()
{
    if (!m_target.outputFile.isEmpty()) {
        // A print to a file is the document itself, written under a name of its own beside the
        // target and renamed over it only when whole.
        const QString out = m_target.outputFile;
        QFile in(m_document);
        QSaveFile file(out);
        bool written = in.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly);
        while (written && !in.atEnd()) {
            // Copied in 1 MiB chunks. An empty chunk before the end counts as a read failure.
            const QByteArray chunk = in.read(1 << 20);
            written = !chunk.isEmpty() && file.write(chunk) == chunk.size();
        }
        // Without commit, QSaveFile discards its temporary file, so a failed copy leaves the
        // target as it was.
        if (!written || !file.commit()) {
            end(false, tr("无法写入 %1").arg(out));
            return;
        }
        end(true);
        return;
    }
    Q_EMIT progress(tr("正在发送到打印机..."));
    const QString lp = m_lp.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("lp")) : m_lp;
    run(lp, PrintArguments(m_document, m_target), &PdfPrintJob::afterPrint);
}

void PdfPrintJob::afterPrint()
{
    // lp has handed the whole file to the print server: the cut copy may go.
    end(true);
}

void PdfPrintJob::end(bool ok, const QString& error)
{
    m_timer->stop();
    m_running = false;
    // Dropping the folder removes it and the cut file in it. m_running is already false when
    // finished is emitted, so a slot can start the next job.
    m_work.reset();
    Q_EMIT finished(ok, error);
}
