/*
 * Converts a list of files to PDF one at a time, with each step queued on the event loop. next
 * first tries an image conversion through the component. Otherwise it writes the record's values
 * into the print profile and hands the file to PrintToPdfService, and printed moves the service's
 * PDF to its library path and files it. Both paths end in advance, which steps the progress window
 * and queues next, or ends the run when cancel was asked. finish stops the polling timer and emits
 * finished once per Start.
 */
#include "pdf/conversion/ConversionRun.h"

#include "pdf/conversion/ConvertImageToPdf.h"
#include "pdf/conversion/ConvertedPdfFiling.h"

#include "store/files/DiskFull.h"
#include "store/host/StoreHost.h"
#include "store/jobs/StoreJob.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace {

// Moves a file, also across file systems; never onto an existing file, not even one that
// appeared since its name was found free.
bool moveFile(const QString& from, const QString& to)
{
    // The exists check settles the common case. renameat2 with RENAME_NOREPLACE then refuses
    // atomically, with EEXIST, a file that appeared in between.
    if (QFile::exists(to))
        return false;
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Any other rename failure, such as EXDEV across file systems, falls back to copy and remove,
    // and QFile::copy also refuses an existing target. The copy counts as a move whatever the
    // remove does.
    if (!QFile::copy(from, to))
        return false;
    QFile::remove(from);
    return true;
}

// An image becomes a PDF filed in the library as a job with a connection and a PDF component
// instance of its own, or here when it cannot; 1 when it was converted.
int convertImage(const QString& path, const PdfInfoRecord& record, int collectionId,
                 const ConversionTarget& target, IStoreHost& host)
{
    // Files the component does not take as images, or an unusable target, give 0, so next prints
    // them instead.
    if (!IsComponentImage(record.Name) || !target.isValid())
        return 0;
    // The job works on a copy of the window's context pointing at this host and on a copy of the
    // repository pointing at the job's context, so neither shared object is changed.
    LibraryContext window = *target.context;
    window.host = &host;
    int converted = 0;
    const bool onJob = StoreJob::runOnLibrary(window, StoreJob::Access::Write, [&](LibraryContext& job) {
        RepositoryInfo repository = *target.repository;
        repository.context = &job;
        converted =
            ConvertImageToPdf(path, record, collectionId, ConversionTarget{&job, &repository}, *job.host);
    });
    // When runOnLibrary reports that the job did not run, the same conversion happens here on the
    // given target.
    return onJob ? converted : ConvertImageToPdf(path, record, collectionId, target, host);
}

} // namespace

ConversionRun::ConversionRun(std::vector<PdfInfoRecord> records, int collectionId,
                             const ConversionTarget& target, IStoreHost& host, QSettings& profile,
                             QObject* parent)
    : QObject(parent), m_records(std::move(records)), m_collectionId(collectionId), m_target(target),
      m_host(host), m_profile(profile)
{
    connect(&m_service, &PrintToPdfService::finished, this, &ConversionRun::printed);
    // The progress window is asked now and then while a converter runs, so that Cancel works.
    m_watch.setInterval(100);
    // The 100 ms poll runs only between m_watch.start() in next and the stop in printed or finish.
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (m_progress && m_progress->cancelled())
            Cancel();
    });
}

ConversionRun::~ConversionRun() = default;

void ConversionRun::Start()
{
    if (m_running)
        return;
    m_running = true;
    m_progress = m_host.beginProgress(tr("转换至PDF..."), int(m_records.size()));
    // Queued, so Start returns before the first item is touched.
    QTimer::singleShot(0, this, &ConversionRun::next);
}

void ConversionRun::Cancel()
{
    if (!m_running)
        return;
    m_cancelRequested = true;
    m_service.Cancel(); // finished() of the service then ends the item
}

bool ConversionRun::cancelAsked()
{
    if (m_progress && m_progress->cancelled())
        m_cancelRequested = true;
    return m_cancelRequested;
}

void ConversionRun::next()
{
    if (m_cancelRequested) {
        m_cancelled = true;
        m_host.message(tr("转换已取消"), QString(), IStoreHost::Information);
        finish();
        return;
    }
    if (m_index >= m_records.size()) {
        finish();
        return;
    }
    const PdfInfoRecord& record = m_records[m_index];
    const QString path = QDir::cleanPath(record.Path);
    if (m_progress)
        m_progress->setText(record.Name);

    if (convertImage(path, record, m_collectionId, m_target, m_host) == 1) {
        ++m_converted;
        advance();
        return;
    }

    PrintProfileValues values;
    values.author = record.Author;
    values.keywords = record.Keywords;
    values.subject = record.Subject;
    values.title = record.Title;
    values.collectionId = m_collectionId;
    const QFileInfo source(path);
    // The planned PDF sits beside the source under the complete base name: "/a/b/report.v2.doc"
    // gives "/a/b/report.v2.pdf".
    values.path =
        source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".pdf");
    values.internal = 1;
    // If the profile cannot be written or the service does not start, the item fails at once and
    // the run goes on with the next one.
    if (!PrintProfile::Write(m_profile, values) || !m_service.Print(path, m_profile)) {
        itemFailed();
        advance();
        return;
    }
    m_watch.start();
}

void ConversionRun::printed(const PrintToPdfService::Result& result)
{
    m_watch.stop();
    if (result.status == PrintToPdfService::Status::Converted) {
        // The printer files its PDF by the profile's values, as it read them for this job.
        const PdfInfoRecord& record = m_records[m_index];
        PdfInfoRecord filed = record;
        filed.Title = result.profile.title;
        filed.Author = result.profile.author;
        filed.Subject = result.profile.subject;
        filed.Keywords = result.profile.keywords;
        // In repository mode OutputPath chooses the target. Otherwise FreePdfPath picks a free
        // name in the profile's folder, under its base name.
        const bool repositoryMode = m_target.context->repositoryFlag == LibraryMode::Repository;
        const QString output =
            repositoryMode
                ? ConvertedPdfFiling::OutputPath(result.profile.path, record.Name, true,
                                                 m_target.context->database)
                : ConvertedPdfFiling::FreePdfPath(
                      QFileInfo(result.profile.path).absolutePath() + QLatin1Char('/'),
                      QFileInfo(result.profile.path).completeBaseName(), m_target.context->database);
        // An empty path or a failed move reports the failure, giving CopyFailureMessage the target
        // folder and the PDF's size.
        if (!output.isEmpty() && moveFile(result.pdfPath, output)) {
            ConvertedPdfFiling::FileInLibrary(output, filed, result.profile.collectionId, m_target, m_host);
            ++m_converted;
        } else {
            itemFailed(output.isEmpty() ? QString() : QFileInfo(output).absolutePath(),
                       QFileInfo(result.pdfPath).size());
        }
    } else if (result.status == PrintToPdfService::Status::Cancelled) {
        // The service's own cancel ends the run through advance, which sees the flag.
        m_cancelRequested = true;
    } else {
        // The converter writes below the temporary folder first.
        itemFailed(QDir::tempPath(), QFileInfo(m_records[m_index].Path).size());
    }
    advance();
}

void ConversionRun::itemFailed(const QString& folder, qint64 size)
{
    ++m_failed;
    const QString failed =
        tr("无法将 %1 转换为 PDF. Open its native application and choose File. Print. 'Add to "
           "Tarnwick PDF as "
           "PDF' printer.")
            .arg(m_records[m_index].Name);
    m_host.message(folder.isEmpty() ? failed : CopyFailureMessage(folder, size, failed), QString(),
                   IStoreHost::Warning);
}

void ConversionRun::advance()
{
    // The index moves on before the cancel check, so a cancelled run never revisits the item just
    // done.
    ++m_index;
    if (m_progress)
        m_progress->step();
    if (cancelAsked()) {
        m_cancelled = true;
        m_host.message(tr("转换已取消"), QString(), IStoreHost::Information);
        finish();
        return;
    }
    QTimer::singleShot(0, this, &ConversionRun::next);
}

void ConversionRun::finish()
{
    // Guarded by m_running, so only the first of several finishing paths emits finished.
    if (!m_running)
        return;
    m_watch.stop();
    m_progress.reset();
    m_running = false;
    Q_EMIT finished();
}
