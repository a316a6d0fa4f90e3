#include "Assistant/AssistantIntake.h"

#include "Assistant/AssistantLogging.h"
#include "Assistant/AssistantStoreHost.h"
#include "Assistant/FolderScan.h"
#include "Assistant/WatchedFolderEntry.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FileIntake.h"
#include "store/intake/IntakeRun.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/KnownSources.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include <QDebug>
#include <QFile>

namespace {

// Takes back a file whose source changed while it was copied: its row with its links and
// records, and its repository copy.
bool takeBack(LibraryContext& context, int id)
{
    CTFiles record(&context);
    if (!record.SelectByID(id) || !record.rowLoaded())
        return false;
    const QString copy = record.Path;
    record.FinishQuery();
    if (!record.DeleteByID(id))
        return false;
    QFile::remove(copy);
    return true;
}

} // namespace

AddFileOptions WatchedFolderOptions(const CTWatchedFolder_Entry& entry)
{
    AddFileOptions options;
    options.collectionValue = entry.collection;
    options.texts = entry.texts;
    // Without tags of its own a folder gives none, and the files keep their keywords.
    if (entry.texts.tags.isEmpty())
        options.texts.given.tags = false;
    return options;
}

namespace {

// Nobody is asked in the background, so every refused or failed file goes to the log by name.
void logFailures(const IntakeResult& result)
{
    for (const QString& line : result.failures)
        qCWarning(lcAssistant).noquote() << "File not added:" << line;
}

} // namespace

int AddFilesByReference(const CTWatchedFolder_Entry& entry, QList<int>& ids, LibraryContext& context,
                        const QStringList& paths, const std::atomic_bool& pause)
{
    const AddFileOptions options = WatchedFolderOptions(entry);
    FileIntake intake(context, &options, IntakeRun::Unattended(&pause));
    const IntakeResult result = intake.addInPlace(paths);
    logFailures(result);
    ids.append(result.addedIds);
    return result.added;
}

int ImportFilesToLibrary(const QStringList& paths, const CTWatchedFolder_Entry& entry, RepositoryInfo& info,
                         const std::atomic_bool& pause)
{
    const AddFileOptions options = WatchedFolderOptions(entry);
    QList<FileStamp> before;
    before.reserve(paths.size());
    for (const QString& source : paths)
        before.append(StampOf(source));
    FileIntake intake(*info.context, &options, IntakeRun::Unattended(&pause));
    const IntakeResult result = intake.importSources(paths, info);
    logFailures(result);
    int added = result.added;
    if (added == 0)
        return 0;
    // A source that changed meanwhile may have been copied half written: its file goes again,
    // and without its source record the next pass imports the source anew.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (StampOf(paths.at(i)) == before.at(i))
            continue;
        const int id = ImportedFileId(*info.context->database, paths.at(i), result.addedIds);
        if (id > 0 && takeBack(*info.context, id))
            --added;
    }
    return added;
}

bool AddFileToLibrary(const AddFileOptions& options, LibraryContext& context, const QString& path,
                      const QString& name)
{
    FileIntake intake(context, &options, IntakeRun::Unattended());
    const FileIntake::Outcome outcome = intake.addFile(path, name);
    if (outcome.kind == FileIntake::Outcome::Failed)
        qCWarning(lcAssistant).noquote() << "File not added:" << path << outcome.reason;
    return outcome.kind == FileIntake::Outcome::Added;
}

int AddWatchedFolderFiles(const CTWatchedFolder_Entry& entry, CLibraryDatabase& database,
                          const QString& repositoryFolder, const QStringList& paths,
                          IDocumentPropertyAccess& properties, const std::atomic_bool& pause)
{
    AssistantStoreHost host;
    LibraryContext context;
    context.database = &database;
    context.host = &host;
    context.properties = &properties;
    context.repositoryFlag =
        entry.mode == LibraryMode::Repository ? LibraryMode::Repository : LibraryMode::Direct;
    context.libraryPath = entry.lib;
    if (entry.mode == LibraryMode::Direct) {
        QList<int> ids;
        return AddFilesByReference(entry, ids, context, paths, pause);
    }
    RepositoryInfo info;
    info.context = &context;
    info.SetFolder(repositoryFolder);
    return ImportFilesToLibrary(paths, entry, info, pause);
}
