/*
 * Imports a folder or a ZIP archive into the library, running each import as a write job on its
 * own connection and falling back to the caller's context when that job cannot run. A folder
 * import gathers its files, adds them and then tells the user about links that lead outside. A ZIP
 * import reads the entry list, extracts into a private folder under a progress display the user
 * can cancel, and warns about skipped entries. It then adds the gathered files and keeps or
 * deletes the extracted ones depending on the library mode. Counts go into the caller's
 * ZipImportResult, or into a local one when none is passed.
 */
#include "transfer/ZipImport.h"

#include "store/files/DataFolder.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/IntakeRun.h"
#include "store/intake/RepositoryImport.h"
#include "store/jobs/StoreJob.h"
#include "store/tables/KnownPaths.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <functional>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZipImport", text);
}

// Direct-mode imports keep their files here, one folder per import.
constexpr char kImportsFolder[] = "Imports";

// The regular files below folder, at any depth.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and system files are listed too and links are not followed, so the cleanup and the
    // skipped count cover every real file the extraction wrote.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

namespace {

// The imports' work, on the job's connection when they run on one.
bool importFolder(RepositoryInfo& info, const QString& folder, bool includeSubfolders,
                  const AddFileOptions& options)
{
    QStringList paths;
    QStringList outside;
    if (!GatherFilesForImport(folder, includeSubfolders, paths, *info.context->host, &outside))
        return false;
    // An empty gathering skips the intake entirely; the result is true only when at least one file
    // was added.
    const bool added = !paths.isEmpty() && ImportFilesToRepository(paths, &options, info, false) > 0;
    // This runs even when nothing was added, so links leading out are still reported.
    TellLinksOutside(*info.context->host, outside);
    return added;
}

bool importZip(const AddFileOptions& options, RepositoryInfo& info, const QString& archivePath,
               const QByteArray& password, ZipImportResult* result)
{
    ZipImportResult local;
    // With no caller result, a local one takes the writes, so nothing below checks for null.
    ZipImportResult& outcome = result ? *result : local;
    outcome = {};
    if (!info.context)
        return false;
    const QString caption = tr("沛澜智慧文档管理");
    QList<ZipEntryInfo> entries;
    if (!ReadZipEntries(archivePath, entries)) {
        info.context->host->message(tr("无法读取 ZIP 存档 %1。").arg(archivePath), caption,
                                    IStoreHost::Error);
        return false;
    }
    outcome.opened = true;

    const bool direct = info.context->repositoryFlag == LibraryMode::Direct;
    // Direct mode keeps files below the app data folder, with the archive's base name as the stem
    // ("notes.zip" gives "notes-"); repository mode uses the temp folder with the stem "TZ".
    const QString parent = direct ? GetAppDataFolder(*info.context->host, QString::fromLatin1(kImportsFolder))
                                  : QDir::tempPath();
    const QString stem = direct ? QFileInfo(archivePath).completeBaseName() + '-' : QStringLiteral("TZ");
    // An empty parent leaves the folder empty, which leads to the error below.
    const QString folder = parent.isEmpty() ? QString() : MakePrivateFolder(parent, stem);
    if (folder.isEmpty()) {
        info.context->host->message(tr("无法创建解压文件夹。"), caption, IStoreHost::Error);
        return false;
    }

    ZipExtraction extraction;
    {
        const auto progress =
            info.context->host->beginProgress(tr("提取 Zip 存档中..."), int(entries.size()));
        ZipExtractOptions extractOptions;
        extractOptions.progress = [&](int, const QString& name) {
            progress->setText(tr("整理文件 %1").arg(name));
            progress->step();
            // Returning false stops the extraction once the user cancels.
            return !progress->cancelled();
        };
        extraction = ExtractZip(archivePath, password, folder, extractOptions);
    }
    outcome.skipped = extraction.skipped;
    if (!extraction.skipped.isEmpty()) {
        info.context->host->message(
            tr("以下条目未能从 ZIP 存档中提取：\n%1").arg(DescribeSkippedEntries(extraction.skipped)),
            caption, IStoreHost::Warning);
    }

    QStringList paths;
    // The return value is not checked here; an empty list only skips the intake.
    GatherFilesForImport(folder, true, paths, *info.context->host);
    IntakeResult intake;
    // The messages name the archive's entries, not where they were unpacked.
    IntakeRun run = IntakeRun::Interactive();
    run.unpackedFolder = folder;
    run.unpackedFrom = QFileInfo(archivePath).fileName();
    if (!paths.isEmpty())
        ImportFilesToRepository(paths, &options, info, run, &intake);
    outcome.added = intake.added;
    outcome.failed = intake.failed;
    outcome.failures = intake.failures;

    // Every file the archive put here either has its row or goes now: the gathering stops at the
    // file limit, and the intake leaves out ignored types and known files.
    const QStringList extracted = FilesBelow(folder);
    // Files are kept only in direct mode with at least one file added, and then only those with
    // rows; otherwise the whole tree is removed.
    if (direct && outcome.added > 0) {
        for (const QString& path : PathsWithoutRows(*info.context->database, extracted))
            QFile::remove(path);
        RemoveEmptyFolders(folder);
        outcome.keptFolder = folder;
    } else {
        RemoveFolderTree(folder);
    }
    // For example, 10 extracted, 6 added and 1 failed give 3; qMax keeps the count from going
    // negative.
    outcome.skippedFiles = qMax(0, int(extracted.size()) - outcome.added - outcome.failed);
    return outcome.added > 0;
}

// An import runs as a job with a read-write connection of its own, its intake on the same worker,
// or here when it cannot.
bool runImport(RepositoryInfo& info, const std::function<bool(RepositoryInfo& info)>& work)
{
    bool added = false;
    // With no context, or when runOnLibrary returns false, the work runs directly on the caller's
    // info.
    if (info.context &&
        StoreJob::runOnLibrary(*info.context, StoreJob::Access::Write, [&](LibraryContext& job) {
            // The copy points at the job's connection and leaves the caller's info unchanged.
            RepositoryInfo jobInfo = info;
            jobInfo.context = &job;
            added = work(jobInfo);
        }))
        return added;
    return work(info);
}

} // namespace

bool ImportFolderIntoLibrary(RepositoryInfo& info, const QString& folder, bool includeSubfolders,
                             const AddFileOptions& options)
{
    return runImport(
        info, [&](RepositoryInfo& job) { return importFolder(job, folder, includeSubfolders, options); });
}

bool ImportZipIntoLibrary(const AddFileOptions& options, RepositoryInfo& info, const QString& archivePath,
                          const QByteArray& password, ZipImportResult* result)
{
    return runImport(
        info, [&](RepositoryInfo& job) { return importZip(options, job, archivePath, password, result); });
}
