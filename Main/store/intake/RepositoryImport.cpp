/*
 * Imports lists of source paths into a library and keeps the AddedFiles record of which sources
 * became which library files. ImportFilesToRepository sends a shown run of several sources to
 * IntakeWorker and otherwise runs a FileIntake on the calling thread. GatherFilesForImport walks a
 * folder with CFileFinder under the host's ignore options, as a StoreJob where one can run, and
 * TellLinksOutside names the links that walk did not follow. FindAddedFile and RecordAddedFile
 * identify a source by its path together with its creation time, so a source whose time cannot be
 * read is skipped and never recorded.
 */
#include "store/intake/RepositoryImport.h"

#include "store/files/FileCountLimit.h"
#include "store/files/FileFinder.h"
#include "store/files/FindData.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FileIntake.h"
#include "store/intake/IntakeWorker.h"
#include "store/jobs/StoreJob.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"
#include "store/sql/SqlText.h"
#include "store/tables/KnownSources.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Gives every string of these free functions the RepositoryImport translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("RepositoryImport", text);
}

// The creation time that identifies a source in AddedFiles; false when the source is gone.
bool sourceCreationTime(const QString& path, FILETIME& created)
{
    WIN32_FIND_DATAW data;
    // On failure created is left as it was, and callers treat the source as gone.
    if (!ReadFindData(path, data))
        return false;
    created = data.ftCreationTime;
    return true;
}

} // namespace

int ImportFilesToRepository(const QStringList& sources, const AddFileOptions* options, RepositoryInfo& info,
                            bool quiet, IntakeResult* result)
{
    // A quiet run keeps every interactive setting except the progress window and the information
    // dialogs.
    IntakeRun run = IntakeRun::Interactive();
    if (quiet) {
        run.showProgress = false;
        run.showInformationDialogs = false;
    }
    return ImportFilesToRepository(sources, options, info, run, result);
}

int ImportFilesToRepository(const QStringList& sources, const AddFileOptions* options, RepositoryInfo& info,
                            const IntakeRun& run, IntakeResult* result)
{
    // A run that shows its progress goes off the window's thread where it can, so the window stays
    // alive; the events it lets through are those the progress window let through before.
    std::optional<IntakeResult> offThread;
    // Only a shown run of two or more sources tries the worker; an empty optional means it did not
    // run off the thread, and the same import then runs here instead.
    if (run.showProgress && sources.size() > 1)
        offThread = IntakeWorker::importSources(sources, options, info, run);
    IntakeResult done;
    if (offThread) {
        done = *offThread;
    } else {
        FileIntake intake(*info.context, options, run);
        done = intake.importSources(sources, info);
    }
    // result is optional; the count of added files is returned either way.
    if (result)
        *result = done;
    return done.added;
}

namespace {

bool gatherFiles(const QString& folder, bool includeSubfolders, QStringList& paths, IStoreHost& host,
                 QStringList* linksOutside)
{
    FindFileOptions options;
    options.folder = folder;
    options.subfolders = includeSubfolders ? 1 : 0;
    // StayInside keeps the walk inside folder; the finder collects the links that would leave it,
    // and they are read back after the walk.
    options.options |= FindFileOptions::AttributeMask | FindFileOptions::StayInside;
    // Regular files (archive or normal), and temporary and system files when they are not ignored.
    options.attributeMask = 0xA0;
    // Any nonzero IgnoreTmpFiles or IgnoreWinFiles leaves those files out, but .svn entries are
    // excluded only when IgnoreSVNFiles is exactly 1.
    if (host.option(QStringLiteral("IgnoreTmpFiles"), 0).toInt() == 0)
        options.attributeMask |= 0x100;
    if (host.option(QStringLiteral("IgnoreWinFiles"), 0).toInt() == 0)
        options.attributeMask |= 0x04;
    if (host.option(QStringLiteral("IgnoreSVNFiles"), 0).toInt() == 1)
        options.excludedPrefixes << QStringLiteral(".svn");

    std::unique_ptr<IStoreProgress> progress = host.beginActivity(tr("收集文件中..."));
    CFileFinder finder;
    finder.SetCallback(
        [&](CFileFinder& found, int event, void*) {
            // Each accepted entry appends the finder's newest path, so paths grows in the order
            // the walk accepts files, after whatever the caller already had in it.
            if (event == CFileFinder::EntryAccepted && !found.FoundPaths().isEmpty())
                paths << found.FoundPaths().last();
        },
        nullptr);
    finder.ClearFound();
    // FindFiles is given the host's limit; a count at or above it brings a warning, and the paths
    // found so far are still kept.
    const int limit = FileCountLimit(host);
    finder.FindFiles(options, limit);
    if (finder.FoundCount() >= limit) {
        host.message(tr("无法添加超过 %1 个文件").arg(limit), QString(), IStoreHost::Warning);
    }
    // The activity window closes before the links are handed back.
    progress.reset();
    if (linksOutside)
        *linksOutside << finder.LinksOutside();
    return true;
}

} // namespace

bool GatherFilesForImport(const QString& folder, bool includeSubfolders, QStringList& paths, IStoreHost& host,
                          QStringList* linksOutside)
{
    // A large folder takes a while to walk: the walk runs as a job unless it already runs on one.
    QStringList found;
    QStringList links;
    // The job fills local lists through its own host, and they join the caller's lists only after
    // it returns; StoreJob::run refuses off the application thread, and the walk then runs
    // directly with the caller's host.
    if (StoreJob::run(host,
                      [&](IStoreHost& job) { gatherFiles(folder, includeSubfolders, found, job, &links); })) {
        paths << found;
        if (linksOutside)
            *linksOutside << links;
        return true;
    }
    return gatherFiles(folder, includeSubfolders, paths, host, linksOutside);
}

void TellLinksOutside(IStoreHost& host, const QStringList& links)
{
    if (links.isEmpty())
        return;
    // At most ten links are named: for 13 links the first ten are listed, then a line counting the
    // other 3.
    constexpr int kNamed = 10;
    QStringList shown = links.mid(0, kNamed);
    if (links.size() > kNamed)
        shown << tr("另有 %1 个链接").arg(links.size() - kNamed);
    host.message(
        tr("以下链接指向所选文件夹之外，未被跟随，其中的文件未导入：\n%1").arg(shown.join(QLatin1Char('\n'))),
        tr("沛澜智慧文档管理"), IStoreHost::Information);
}

bool FindAddedFile(const QString& source, LibraryContext& context)
{
    FILETIME created;
    // A source whose creation time cannot be read counts as found, so it is skipped; a database
    // error below skips it too.
    if (!sourceCreationTime(source, created))
        return true;
    try {
        // The path and creation time are asked together, the pair that identifies a source in
        // AddedFiles.
        return KnownSources(*context.database).importedBefore(source, created);
    } catch (const CppSQLite3Exception&) {
        return true;
    }
}

bool RecordAddedFile(const QString& source, LibraryContext& context, int id)
{
    FILETIME created;
    // The id is checked first, so no file is read for an id of zero or less.
    return id > 0 && sourceCreationTime(source, created) && RecordAddedFile(source, context, id, created);
}

bool RecordAddedFile(const QString& source, LibraryContext& context, int id, const FILETIME& created)
{
    if (id <= 0)
        return false;
    try {
        // The row gives NULL for the first column, then the file id, the source path and the
        // creation time split into its high and low 32-bit halves; the statement is taken from the
        // connection's cache rather than prepared each call.
        return LibraryConnection(*context.database)
                   .Cached(QStringLiteral("insert into AddedFiles values (NULL, ?, ?, ?, ?)"))
                   .bind(1, id)
                   .bind(2, source)
                   .bind(3, qint64(created.dwHighDateTime))
                   .bind(4, qint64(created.dwLowDateTime))
                   .Execute() == 0;
    } catch (const CppSQLite3Exception&) {
        // Database errors return false rather than propagate to the import.
        return false;
    }
}
