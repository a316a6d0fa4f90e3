/*
 * Binds a Files record's library into a LibraryContext and runs FileIntake over it with the
 * interactive run settings, plus two helpers the intake uses for rows: linking tags from
 * ";"-separated text and moving a row's links to a new id. AddFiles hands a run of several paths
 * to IntakeWorker first and runs it on this thread only when the worker declines; AddFile and
 * ReimportFile always run here.
 */
#include "store/intake/FilesIntake.h"

#include "store/files/Shortcut.h"
#include "store/intake/FileIntake.h"
#include "store/intake/IntakeWorker.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"
#include "store/tables/TTags.h"

#include <QSet>

namespace {

// The context of the library a record is bound to.
LibraryContext contextOf(CTFiles& files)
{
    // The record's own context is the base when it has one, but its database and special folders
    // always come from the record itself and override whatever that context held.
    LibraryContext context = files.context() ? *files.context() : LibraryContext();
    context.database = files.database();
    context.specialFolders = files.specialFolders;
    return context;
}

} // namespace

int AddFiles(CTFiles& files, QList<int>* ids, const QStringList& paths, const AddFileOptions* options)
{
    if (!files.database())
        return 0;
    LibraryContext context = contextOf(files);
    // As the repository import: a run with a progress window goes on a worker where it can.
    std::optional<IntakeResult> offThread;
    // A single path never goes to the worker; for more, addInPlace gives no value when the worker
    // cannot run, and the intake then runs on this thread below.
    if (paths.size() > 1)
        offThread = IntakeWorker::addInPlace(paths, options, context, IntakeRun::Interactive());
    IntakeResult result;
    if (offThread) {
        result = *offThread;
    } else {
        FileIntake intake(context, options, IntakeRun::Interactive());
        result = intake.addInPlace(paths);
    }
    // The ids are appended, so entries the caller's list already holds stay before them.
    if (ids)
        *ids << result.ids;
    return result.added;
}

bool AddFile(CTFiles& files, const AddFileOptions* options, const QString& path, const QString& name)
{
    if (!files.database())
        return false;
    LibraryContext context = contextOf(files);
    FileIntake intake(context, options, IntakeRun::Interactive());
    // A path the library already held, or one that failed, both give false; only an inserted row
    // counts.
    return intake.addFile(path, name).kind == FileIntake::Outcome::Added;
}

int ReimportFile(CTFiles& files, const QStringList& paths, QList<int>* ids)
{
    if (!files.database())
        return 0;
    LibraryContext context = contextOf(files);
    // No options are passed, so the intake's defaults apply.
    FileIntake intake(context, nullptr, IntakeRun::Interactive());
    const IntakeResult result = intake.reimport(paths);
    if (ids)
        *ids << result.ids;
    return result.added;
}

QString ResolveShortcut(const QString& path)
{
    return ResolveLinkTarget(path);
}

void AddTagsFromString(CLibraryDatabase& database, int fileId, const QString& text)
{
    // Ids of zero or below name no row, and nothing is linked.
    if (fileId <= 0)
        return;
    CTTags tags(&database);
    QSet<QString> done;
    // For "a; b ;a;;" the pieces trim to "a", "b", "a", "", "": "a" and "b" are linked once each
    // and the rest skipped; empty text yields one empty piece and links nothing.
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString name = piece.trimmed();
        if (name.isEmpty() || done.contains(name))
            continue;
        done.insert(name);
        const int tagId = tags.FindOrAdd(name);
        // A tag that could neither be found nor added gives an id of zero or below and is passed
        // over.
        if (tagId > 0)
            AddTagToFile(database, fileId, tagId);
    }
}

bool MoveFileRow(CLibraryDatabase& database, int oldId, int newId)
{
    const QString from = QString::number(oldId);
    const QString to = QString::number(newId);
    try {
        // A link the new row already has (a tag from the document's keywords) stays once.
        const QStringList statements = {
            QStringLiteral(
                "UPDATE OR IGNORE Collections_has_Files SET Files_idFile = NEW WHERE Files_idFile = OLD"),
            QStringLiteral("UPDATE OR IGNORE Files_has_Tags SET Files_idFile = NEW WHERE Files_idFile = OLD"),
            QStringLiteral("UPDATE AddedFiles SET FileID = NEW WHERE FileID = OLD"),
            QStringLiteral("delete from Collections_has_Files where Files_idFile = OLD"),
            QStringLiteral("delete from Files_has_Tags where Files_idFile = OLD"),
            QStringLiteral("delete from Files where idFile = OLD"),
        };
        for (QString statement : statements) {
            // The ids are decimal digits, so replacing NEW first cannot produce an OLD for the
            // second replace to hit.
            statement.replace(QLatin1String("NEW"), to).replace(QLatin1String("OLD"), from);
            // A nonzero result stops at that statement; those already run are not undone here.
            if (LibraryConnection(database).Execute(statement) != 0)
                return false;
        }
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}
