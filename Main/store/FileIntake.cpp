/*
 * Adds files to the library and tells what became of each. Every path goes through
 * confirmLibraryFile, then resolved, then addResolved: a path that already has a row is only
 * refreshed, and a new path gets a CTFiles record filled from the disk and the options, written
 * with its tags and collection link in one transaction. The runs addInPlace, reimport and
 * importSources share beginProgress, step, count and finish, which keep one progress handle in
 * m_progress and add each Outcome to an IntakeResult. reimport swaps m_options for empty options,
 * so later calls on the same object get no given properties.
 */
#include "FileIntake.h"

#include "AddFileOptions.h"
#include "DocumentProperties.h"
#include "FilesIntake.h"
#include "FindData.h"
#include "IntakeFilters.h"
#include "LibraryContext.h"
#include "LibraryDatabase.h"
#include "LibrarySchema.h"
#include "RepositoryCopy.h"
#include "RepositoryFolder.h"
#include "RepositoryImport.h"
#include "RepositoryInfo.h"
#include "SqlTransaction.h"
#include "StoreHost.h"
#include "TFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CFileIntake", text);
}

// Gives the target of a shortcut, or the path unchanged when ResolveShortcut returns an empty
// string.
QString resolved(const QString& path)
{
    const QString target = ResolveShortcut(path);
    return target.isEmpty() ? path : target;
}

// Example: "/a/b.tar.gz" gives ".gz", since suffix is the part after the last dot; "/a/README"
// gives an empty string, not a lone ".".
QString dotExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

// m_options holds its own copy of the given options, or default options when the pointer is null,
// so the caller's object may go away after construction.
CFileIntake::CFileIntake(LibraryContext& context, const AddFileOptions* options, const IntakeRun& run)
    : m_context(context), m_options(std::make_unique<AddFileOptions>(options ? *options : AddFileOptions())),
      m_run(run)
{}

CFileIntake::~CFileIntake() = default;

// Asks only when the run asks about library files and the path has a library-file extension; any
// other path passes. True only when the answer is Ok. The text shows the complete base name, so
// "/x/lib.v2.twk" is shown as "lib.v2.twk".
bool CFileIntake::confirmLibraryFile(const QString& path, Question question)
{
    if (!m_run.askLibraryFiles || !HasLibraryFileExtension(path))
        return true;
    QString text;
    QString caption = QStringLiteral("Warning");
    switch (question) {
    case Question::AddFiles:
        text = QStringLiteral("try to add library file called %1.twk , are you sure?");
        break;
    case Question::AddFile:
        text = tr("尝试添加名为 %1.twk 的库文件，您确定吗？");
        break;
    case Question::Reimport:
        text = tr("您确定尝试添加名为 %1.twk 的库文件?");
        caption = tr("警告");
        break;
    }
    const QString title = QFileInfo(path).completeBaseName();
    return StoreHost().ask(text.arg(title), caption, IStoreHost::OkCancel, IStoreHost::Warning) ==
           IStoreHost::Ok;
}

// Any earlier handle is dropped first. A handle is made only when the run shows progress and there
// is more than one file, so a single file runs without one.
void CFileIntake::beginProgress(qsizetype count)
{
    m_progress.reset();
    if (m_run.showProgress && count > 1)
        m_progress = StoreHost().beginProgress(tr("导入文件..."), int(count));
}

// The pause flag is checked even when there is no progress handle. False ends the run, either
// because of a pause or because the user cancelled the progress.
bool CFileIntake::step(const QString& text)
{
    if (m_run.pause && m_run.pause->load())
        return false;
    if (!m_progress)
        return true;
    m_progress->setText(text);
    m_progress->step();
    return !m_progress->cancelled();
}

// The fill flags are first set for the properties the options do not give, so FillFromDisk reads
// only those from the file. The given values then overwrite the record. An empty name becomes the
// file name of the path.
void CFileIntake::fillRecord(CTFiles& record, const QString& path, const QString& name)
{
    const AddFileOptions& o = *m_options;
    record.Path = path;
    record.extensionId = -1;
    // Read from the file exactly what the options do not give.
    record.fillTitle = !o.UseTitle;
    record.fillSubject = !o.UseSubject;
    record.fillAuthor = !o.UseAuthor;
    record.fillCategory = !o.UseCategory;
    record.fillTags = !o.UseTags;
    record.fillComments = !o.UseComments;
    FillFromDisk(record);
    record.Name = name.isEmpty() ? QFileInfo(path).fileName() : name;

    // After FillFromDisk the meaning of each fill flag is reversed: true now marks a property the
    // options gave, and the record holds that given value.
    auto give = [](int use, const QString& value, QString& field, bool& fill) {
        fill = use != 0;
        if (use)
            field = value;
    };
    give(o.UseTitle, o.Title, record.Title, record.fillTitle);
    give(o.UseAuthor, o.Author, record.Author, record.fillAuthor);
    give(o.UseSubject, o.Subject, record.Subject, record.fillSubject);
    give(o.UseCategory, o.Category, record.Category, record.fillCategory);
    give(o.UseComments, o.Comments, record.Comments, record.fillComments);
    give(o.UseTags, o.Tags, record.Tags, record.fillTags);

    GetCurrentFileTime(record.addedTime);
    // The given properties go into the file too (PDF files only).
    WriteSummaryProperties(record);
}

// Insert returning 0 or less is mapped to -1. The results of the tag and collection calls are not
// checked. Example: collectionValue 5 with collectionOffset 1 links the file to collection 4, and
// a value of 0 or less links it to none.
int CFileIntake::writeRecord(CTFiles& record)
{
    const int id = record.Insert();
    if (id <= 0)
        return -1;
    record.idFile = id;
    CLibraryDatabase& database = *m_context.database;
    AddTagsFromString(database, id, record.Tags);
    const AddFileOptions& o = *m_options;
    if (o.collectionValue > 0)
        AddFileToCollection(database, o.collectionValue - o.collectionOffset, id);
    return id;
}

// Unless the run asks for a refresh, a known path is only reported as Known. Otherwise the row is
// reloaded, the disk's attributes, times and size are copied into it when the file exists, and
// MissingOnDisk is set or cleared. The row is written only when a compared field changed. The last
// access time is copied but not compared, so an access alone causes no write.
CFileIntake::Outcome CFileIntake::refreshKnown(int id)
{
    if (m_run.knownPath != IntakeRun::KnownPath::Refresh)
        return {Outcome::Known, id};
    CTFiles record(&m_context);
    if (!record.SelectByID(id) || !record.rowLoaded())
        return {Outcome::Failed, -1};
    const WIN32_FIND_DATAW before = record.findData;
    const quint32 flagsBefore = record.flags;
    WIN32_FIND_DATAW now;
    const bool exists = ReadFindData(record.Path, now);
    if (exists) {
        record.findData.dwFileAttributes = now.dwFileAttributes;
        record.findData.ftCreationTime = now.ftCreationTime;
        record.findData.ftLastAccessTime = now.ftLastAccessTime;
        record.findData.ftLastWriteTime = now.ftLastWriteTime;
        record.findData.nFileSizeHigh = now.nFileSizeHigh;
        record.findData.nFileSizeLow = now.nFileSizeLow;
    }
    record.flags =
        exists ? (record.flags & ~quint32(CTFiles::MissingOnDisk)) : (record.flags | CTFiles::MissingOnDisk);
    const bool changed = record.flags != flagsBefore ||
                         before.nFileSizeHigh != record.findData.nFileSizeHigh ||
                         before.nFileSizeLow != record.findData.nFileSizeLow ||
                         !(before.ftLastWriteTime == record.findData.ftLastWriteTime) ||
                         !(before.ftCreationTime == record.findData.ftCreationTime) ||
                         before.dwFileAttributes != record.findData.dwFileAttributes;
    if (!changed)
        return {Outcome::Known, id};
    return record.Update() ? Outcome{Outcome::Refreshed, id} : Outcome{Outcome::Failed, -1};
}

// A known path never gets a second row. The record is filled from disk before the transaction
// begins. The row, its tags, its collection link and withRow's own rows then commit together; if
// withRow returns false, nothing is committed.
CFileIntake::Outcome CFileIntake::addResolved(const QString& path, const QString& name,
                                              const std::function<bool(int id)>& withRow)
{
    CTFiles record(&m_context);
    const int known = record.FindIDByPath(path);
    if (known > 0)
        return refreshKnown(known);

    fillRecord(record, path, name);
    SqlTransaction transaction(m_context.database->db());
    if (!transaction.active())
        return {Outcome::Failed, -1}; // busy beyond the time-out, or a read-only library
    const int id = writeRecord(record);
    if (id <= 0 || (withRow && !withRow(id)) || !transaction.commit())
        return {Outcome::Failed, -1};
    return {Outcome::Added, id};
}

// A declined question gives Declined, not Failed. Any exception from the add becomes Failed, so a
// caller always gets an Outcome.
CFileIntake::Outcome CFileIntake::addFile(const QString& path, const QString& name,
                                          const std::function<bool(int id)>& withRow)
{
    if (!confirmLibraryFile(path, Question::AddFile))
        return {Outcome::Declined, -1};
    try {
        return addResolved(resolved(path), name, withRow);
    } catch (...) {
        return {Outcome::Failed, -1};
    }
}

// Every outcome except Declined and Failed puts its id in ids; addedIds holds only new rows. A
// Declined outcome is counted nowhere.
void CFileIntake::count(IntakeResult& result, const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Added:
        ++result.added;
        result.addedIds << outcome.id;
        result.ids << outcome.id;
        break;
    case Outcome::Refreshed:
        ++result.refreshed;
        result.ids << outcome.id;
        break;
    case Outcome::Known:
        ++result.known;
        result.ids << outcome.id;
        break;
    case Outcome::Declined:
        break;
    case Outcome::Failed:
        ++result.failed;
        break;
    }
}

void CFileIntake::finish(IntakeResult& result)
{
    m_progress.reset();
    if (m_run.reportFailures && result.failed > 0)
        StoreHost().message(tr("有 %1 个文件未能添加到文件库。").arg(result.failed), tr("警告"),
                            IStoreHost::Warning);
}

// Adds the files where they are, with no copy. A declined file is skipped before its progress
// step. A cancel or pause keeps the rows already added.
IntakeResult CFileIntake::addInPlace(const QStringList& paths)
{
    IntakeResult result;
    beginProgress(paths.size());
    for (const QString& given : paths) {
        if (!confirmLibraryFile(given, Question::AddFiles))
            continue;
        const QString path = resolved(given);
        if (!step(tr("导入文件 %1").arg(path))) {
            result.cancelled = true;
            break;
        }
        try {
            count(result, addResolved(path, QString(), {}));
        } catch (...) {
            ++result.failed; // one bad file never ends the run
        }
    }
    finish(result);
    return result;
}

// The old id is looked up before the new row is written, while the path still names only the old
// row. A path with no old row is simply added. Each success counts as Added, even when an old row
// was replaced.
IntakeResult CFileIntake::reimport(const QStringList& paths)
{
    IntakeResult result;
    // With these options every property is read from the file and no collection link is made.
    m_options = std::make_unique<AddFileOptions>(); // nothing given, no collection
    beginProgress(paths.size());
    for (const QString& given : paths) {
        if (!confirmLibraryFile(given, Question::Reimport))
            continue;
        const QString path = resolved(given);
        if (!step(QStringLiteral("Importing file %1").arg(path))) {
            result.cancelled = true;
            break;
        }
        try {
            CTFiles record(&m_context);
            const int oldId = record.FindIDByPath(path);
            fillRecord(record, path, QString());
            // The new row, the moved links and the removal of the old row stand or fall together.
            SqlTransaction transaction(m_context.database->db());
            const int newId = transaction.active() ? writeRecord(record) : -1;
            if (newId <= 0 || (oldId > 0 && !MoveFileRow(*m_context.database, oldId, newId)) ||
                !transaction.commit()) {
                ++result.failed;
                continue;
            }
            count(result, {Outcome::Added, newId});
        } catch (...) {
            ++result.failed;
        }
    }
    finish(result);
    return result;
}

// In a repository library, each source is first copied into info.folder and the row names the
// copy; in any other library the row names the source itself. If the repository folder is not
// allowed, the whole run is refused and every source counts as failed.
IntakeResult CFileIntake::importSources(const QStringList& sources, RepositoryInfo& info)
{
    IntakeResult result;
    const bool repository = m_context.repositoryFlag == 1;
    if (repository && !IsRepositoryFolderAllowed(info.folder)) {
        if (m_run.reportFailures)
            StoreHost().message(
                tr("存储库文件夹 %1 不在程序的数据文件夹中，也不是在文件库设置中选择的文件夹，"
                   "文件未导入。")
                    .arg(info.folder),
                tr("警告"), IStoreHost::Warning);
        result.failed = int(sources.size());
        return result;
    }
    beginProgress(sources.size());
    for (const QString& source : sources) {
        if (!PassesIgnoreOptions(source))
            continue;
        // An empty accepted list lets every type through. Otherwise the dot extension, such as
        // ".pdf" for "a.pdf", must be in the list. Skipped sources are neither stepped nor
        // counted.
        if (!m_options->acceptedTypes.IsEmpty() &&
            FindExtensionInList(m_options->acceptedTypes, dotExtension(source)) < 0)
            continue;
        const QString name = QFileInfo(source).fileName();
        if (!step(QStringLiteral("Adding file %1").arg(source))) {
            result.cancelled = true;
            break;
        }
        try {
            // Only an existing source is checked against the record of added files; a missing
            // source goes on to addFile.
            if (QFileInfo::exists(source) && FindAddedFile(source, m_context))
                continue;
            QString target = source;
            if (repository) {
                CTFiles numbering(&m_context);
                // The copy's name comes from the file's name and the next file id, which is read
                // before any row is written.
                const int number = numbering.GetNextFileID();
                target = CopyIntoRepository(source, [&] { return info.MakeFileName(name, number); });
                if (target.isEmpty()) {
                    ++result.failed; // no copy, so no row and no source record
                    continue;
                }
            }
            const Outcome outcome = addFile(target, name, [&](int id) {
                // A source that vanished meanwhile cannot be recorded; its file still counts.
                return RecordAddedFile(source, m_context, id) || !QFileInfo::exists(source);
            });
            // Known, Refreshed and Declined outcomes are not counted here; only Failed is.
            if (outcome.kind == Outcome::Added) {
                count(result, outcome);
            } else {
                if (outcome.kind == Outcome::Failed)
                    ++result.failed;
                // The copy has no row of its own (the file's transaction rolled back).
                if (repository)
                    QFile::remove(target);
            }
        } catch (...) {
            ++result.failed;
        }
    }
    finish(result);
    // After finish, one added file gets its own information dialog, and several added files share
    // one.
    if (m_run.showInformationDialogs && result.added == 1)
        StoreHost().showFileInformation(&m_context, result.addedIds.first());
    else if (m_run.showInformationDialogs && result.added > 1)
        StoreHost().showMultipleFileInformation(&m_context, result.addedIds);
    return result;
}
