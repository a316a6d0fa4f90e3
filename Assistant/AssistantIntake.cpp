#include "AssistantIntake.h"

#include "AddFileOptions.h"
#include "FileIntake.h"
#include "IntakeRun.h"
#include "LibraryContext.h"
#include "LibraryDatabase.h"
#include "RepositoryInfo.h"
#include "TFiles.h"
#include "WatchedFolderEntry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// What tells a source that is still being written from one at rest.
struct DiskFacts
{
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const DiskFacts&) const = default;
};

DiskFacts factsOf(const QString& path)
{
    const QFileInfo info(path);
    return {info.exists() ? info.size() : -1, info.fileTime(QFileDevice::FileModificationTime)};
}

// Takes back a file whose source changed while it was copied: its row with its links and
// records, and its repository copy.
void takeBack(LibraryContext& context, int id)
{
    CTFiles record(&context);
    if (!record.SelectByID(id) || !record.rowLoaded())
        return;
    const QString copy = record.Path;
    record.query().Finalize();
    if (record.DeleteByID(id))
        QFile::remove(copy);
}

} // namespace

AddFileOptions WatchedFolderOptions(const CTWatchedFolder_Entry& entry)
{
    AddFileOptions options;
    options.collectionValue = entry.collection;
    options.UseTitle = entry.useTitle;
    options.UseAuthor = entry.useAuthor;
    options.UseSubject = entry.useSubject;
    options.UseCategory = entry.useCategory;
    options.UseComments = entry.useComments;
    // Without tags of its own a folder gives none, and the files keep their keywords.
    options.UseTags = entry.tags.isEmpty() ? 0 : entry.useTags;
    options.Title = entry.title;
    options.Author = entry.author;
    options.Subject = entry.subject;
    options.Category = entry.category;
    options.Comments = entry.comments;
    options.Tags = entry.tags;
    return options;
}

int AddFilesByReference(const CTWatchedFolder_Entry& entry, QList<int>& ids, LibraryContext& context,
                        const QStringList& paths, const std::atomic_bool& pause)
{
    const AddFileOptions options = WatchedFolderOptions(entry);
    CFileIntake intake(context, &options, IntakeRun::Unattended(&pause));
    const IntakeResult result = intake.addInPlace(paths);
    ids.append(result.addedIds);
    return result.added;
}

int ImportFilesToLibrary(const QStringList& paths, const CTWatchedFolder_Entry& entry, RepositoryInfo& info,
                         const std::atomic_bool& pause)
{
    const AddFileOptions options = WatchedFolderOptions(entry);
    int added = 0;
    // One source at a time, so that a source that changed during its copy is known.
    for (const QString& source : paths) {
        if (pause)
            break;
        const DiskFacts before = factsOf(source);
        CFileIntake intake(*info.context, &options, IntakeRun::Unattended(&pause));
        const IntakeResult result = intake.importSources({source}, info);
        if (result.added == 0)
            continue;
        if (!(factsOf(source) == before)) {
            for (int id : result.addedIds)
                takeBack(*info.context, id);
            continue;
        }
        added += result.added;
    }
    return added;
}

bool AddFileToLibrary(const AddFileOptions& options, LibraryContext& context, const QString& path,
                      const QString& name)
{
    CFileIntake intake(context, &options, IntakeRun::Unattended());
    return intake.addFile(path, name).kind == CFileIntake::Outcome::Added;
}

int AddWatchedFolderFiles(const CTWatchedFolder_Entry& entry, CLibraryDatabase& database,
                          const QString& repositoryFolder, const QStringList& paths,
                          const std::atomic_bool& pause)
{
    LibraryContext context;
    context.database = &database;
    context.repositoryFlag = entry.mode == 1 ? 1 : 0;
    context.libraryPath = entry.lib;
    if (entry.mode == 0) {
        QList<int> ids;
        return AddFilesByReference(entry, ids, context, paths, pause);
    }
    RepositoryInfo info;
    info.context = &context;
    info.SetFolder(repositoryFolder);
    return ImportFilesToLibrary(paths, entry, info, pause);
}
