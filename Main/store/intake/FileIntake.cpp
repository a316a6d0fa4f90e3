#include "store/intake/FileIntake.h"

#include "store/files/FindData.h"
#include "store/files/IntakeFilters.h"
#include "store/files/RepositoryFolder.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/RepositoryCopy.h"
#include "store/intake/RepositoryImport.h"
#include "store/properties/DocumentProperties.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/KnownPaths.h"
#include "store/tables/KnownSources.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CFileIntake", text);
}

QString resolved(const QString& path)
{
    const QString target = ResolveShortcut(path);
    return target.isEmpty() ? path : target;
}

// A batch is stored once it holds this many files or is this old, so that another program
// waiting for the library never waits long.
constexpr int kBatchFiles = 500;
constexpr qint64 kBatchMilliseconds = 250;

QString dotExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

CFileIntake::CFileIntake(LibraryContext& context, const AddFileOptions* options, const IntakeRun& run)
    : m_context(context), m_options(std::make_unique<AddFileOptions>(options ? *options : AddFileOptions())),
      m_run(run)
{}

CFileIntake::~CFileIntake() = default;

bool CFileIntake::confirmLibraryFile(const QString& path, Question question)
{
    if (!m_run.askLibraryFiles || !HasLibraryFileExtension(path))
        return true;
    commitBatch(); // nobody waits for the library while the question is open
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

void CFileIntake::beginProgress(qsizetype count)
{
    m_result = IntakeResult();
    m_progress.reset();
    if (m_run.showProgress && count > 1)
        m_progress = StoreHost().beginProgress(tr("导入文件..."), int(count));
}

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

KnownPaths& CFileIntake::known()
{
    if (!m_known)
        m_known = std::make_unique<KnownPaths>(*m_context.database);
    return *m_known;
}

void CFileIntake::setWriteLocked(bool locked)
{
    known().setWriteLocked(locked);
    if (m_sources)
        m_sources->setWriteLocked(locked);
}

bool CFileIntake::importedBefore(const QString& source, std::optional<FILETIME>& created)
{
    WIN32_FIND_DATAW data;
    created.reset();
    if (!ReadFindData(source, data))
        return false;
    created = data.ftCreationTime;
    if (!m_sources) {
        m_sources = std::make_unique<KnownSources>(*m_context.database);
        m_sources->setWriteLocked(m_batch || m_reading);
    }
    try {
        return m_sources->importedBefore(source, data.ftCreationTime);
    } catch (const CppSQLite3Exception&) {
        return true;
    }
}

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
    FillFromDisk(record, &m_typeIds);
    record.Name = name.isEmpty() ? QFileInfo(path).fileName() : name;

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
    // The access time alone is no change worth a write.
    const bool changed = record.flags != flagsBefore ||
                         before.nFileSizeHigh != record.findData.nFileSizeHigh ||
                         before.nFileSizeLow != record.findData.nFileSizeLow ||
                         !(before.ftLastWriteTime == record.findData.ftLastWriteTime) ||
                         !(before.ftCreationTime == record.findData.ftCreationTime) ||
                         before.dwFileAttributes != record.findData.dwFileAttributes;
    if (!changed)
        return {Outcome::Known, id};
    if (beginWrite())
        return refreshKnown(id); // the row again, as it stands under the lock
    return record.Update() ? Outcome{Outcome::Refreshed, id} : Outcome{Outcome::Failed, -1};
}

CFileIntake::Outcome CFileIntake::addResolved(const QString& path, const QString& name,
                                              const std::function<bool(int id)>& withRow)
{
    // Known files are never read or written into. A new file needs the lock; once it is taken
    // the path is looked up again, as another program may have added it meanwhile.
    int knownBefore = known().find(path);
    if (knownBefore <= 0 && beginWrite())
        knownBefore = known().find(path);
    if (knownBefore > 0)
        return refreshKnown(knownBefore);

    CTFiles record(&m_context);
    fillRecord(record, path, name);
    // A lone insert is atomic by itself; a row with links or a source record needs its own
    // transaction (a savepoint inside a batch).
    const bool linked = withRow || m_options->collectionValue > 0 || !record.Tags.trimmed().isEmpty();
    if (!linked && m_batch) {
        const int id = writeRecord(record);
        if (id <= 0)
            return {Outcome::Failed, -1};
        known().added(path, id);
        return {Outcome::Added, id};
    }
    SqlTransaction transaction(m_context.database->db());
    if (!transaction.active())
        return {Outcome::Failed, -1}; // busy beyond the time-out, or a read-only library
    // Another program may have added the file while it was read (not while a batch holds the lock).
    const int knownNow = m_batch ? -1 : known().find(path);
    if (knownNow > 0)
        return {Outcome::Known, knownNow};
    const int id = writeRecord(record);
    if (id <= 0 || (withRow && !withRow(id)) || !transaction.commit())
        return {Outcome::Failed, -1};
    known().added(path, id);
    return {Outcome::Added, id};
}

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

void CFileIntake::count(const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Added:
        ++m_result.added;
        m_result.addedIds << outcome.id;
        m_result.ids << outcome.id;
        break;
    case Outcome::Refreshed:
        ++m_result.refreshed;
        m_result.ids << outcome.id;
        break;
    case Outcome::Known:
        ++m_result.known;
        m_result.ids << outcome.id;
        break;
    case Outcome::Declined:
        break;
    case Outcome::Failed:
        ++m_result.failed;
        break;
    }
}

void CFileIntake::storeBatchWhenDue()
{
    if (m_batch && (m_pending.size() >= kBatchFiles || m_batchAge.elapsed() >= kBatchMilliseconds))
        commitBatch();
    if (m_reading && m_batchAge.elapsed() >= kBatchMilliseconds)
        endReading();
}

void CFileIntake::beginReading()
{
    CppSQLite3DB& db = m_context.database->db();
    if (!m_batching || m_batch || m_reading || !db.isOpen() || sqlite3_get_autocommit(db.handle()) == 0)
        return;
    try {
        db.Execute(QStringLiteral("BEGIN;"));
    } catch (const CppSQLite3Exception&) {
        return;
    }
    m_reading = true;
    m_batchAge.start();
    setWriteLocked(true);
}

void CFileIntake::endReading()
{
    if (!m_reading)
        return;
    m_reading = false;
    setWriteLocked(false);
    CppSQLite3DB& db = m_context.database->db();
    if (!db.isOpen() || sqlite3_get_autocommit(db.handle()) != 0)
        return;
    try {
        db.Execute(QStringLiteral("COMMIT;"));
    } catch (const CppSQLite3Exception&) {
        try {
            db.Execute(QStringLiteral("ROLLBACK;"));
        } catch (const CppSQLite3Exception&) {
        }
    }
}

bool CFileIntake::beginWrite()
{
    if (!m_batching || m_batch)
        return false;
    endReading(); // a read transaction cannot become the batch once another program has written
    auto batch = std::make_unique<SqlTransaction>(m_context.database->db());
    // Without a batch every file still gets its own transaction.
    if (!batch->active())
        return false;
    m_batch = std::move(batch);
    m_batchAge.start();
    setWriteLocked(true);
    return true;
}

void CFileIntake::keep(const Outcome& outcome, const QString& copy)
{
    // While a batch is open every outcome waits for it, so the ids keep the order of the paths.
    if (m_batch)
        m_pending << Pending{outcome, copy};
    else
        count(outcome);
}

void CFileIntake::commitBatch()
{
    endReading();
    if (!m_batch)
        return;
    const bool stored = m_batch->commit();
    m_batch.reset();
    setWriteLocked(false);
    if (!stored)
        m_typeIds.clear(); // types added in the batch are gone with it
    for (const Pending& pending : std::as_const(m_pending)) {
        const bool written =
            pending.outcome.kind == Outcome::Added || pending.outcome.kind == Outcome::Refreshed;
        if (stored || !written) {
            count(pending.outcome);
        } else {
            ++m_result.failed;
            if (!pending.copy.isEmpty())
                QFile::remove(pending.copy); // its row went with the batch
        }
    }
    m_pending.clear();
}

IntakeResult CFileIntake::finish()
{
    commitBatch();
    m_batching = false;
    m_progress.reset();
    if (m_run.reportFailures && m_result.failed > 0)
        StoreHost().message(tr("有 %1 个文件未能添加到文件库。").arg(m_result.failed), tr("警告"),
                            IStoreHost::Warning);
    IntakeResult result = m_result;
    m_result = IntakeResult();
    return result;
}

IntakeResult CFileIntake::addInPlace(const QStringList& paths)
{
    beginProgress(paths.size());
    m_batching = true;
    for (const QString& given : paths) {
        if (!confirmLibraryFile(given, Question::AddFiles))
            continue;
        const QString path = resolved(given);
        if (!step(tr("导入文件 %1").arg(path))) {
            m_result.cancelled = true;
            break;
        }
        try {
            storeBatchWhenDue();
            beginReading();
            keep(addResolved(path, QString(), {}));
        } catch (...) {
            ++m_result.failed; // one bad file never ends the run
        }
    }
    return finish();
}

IntakeResult CFileIntake::reimport(const QStringList& paths)
{
    m_options = std::make_unique<AddFileOptions>(); // nothing given, no collection
    beginProgress(paths.size());
    for (const QString& given : paths) {
        if (!confirmLibraryFile(given, Question::Reimport))
            continue;
        const QString path = resolved(given);
        if (!step(QStringLiteral("Importing file %1").arg(path))) {
            m_result.cancelled = true;
            break;
        }
        try {
            const int oldId = known().find(path);
            CTFiles record(&m_context);
            fillRecord(record, path, QString());
            // The new row, the moved links and the removal of the old row stand or fall together.
            SqlTransaction transaction(m_context.database->db());
            const int newId = transaction.active() ? writeRecord(record) : -1;
            if (newId <= 0 || (oldId > 0 && !MoveFileRow(*m_context.database, oldId, newId)) ||
                !transaction.commit()) {
                ++m_result.failed;
                continue;
            }
            count({Outcome::Added, newId});
        } catch (...) {
            ++m_result.failed;
        }
    }
    return finish();
}

IntakeResult CFileIntake::importSources(const QStringList& sources, RepositoryInfo& info)
{
    beginProgress(sources.size());
    const bool repository = m_context.repositoryFlag == 1;
    if (repository && !IsRepositoryFolderAllowed(info.folder)) {
        m_progress.reset();
        if (m_run.reportFailures)
            StoreHost().message(
                tr("存储库文件夹 %1 不在程序的数据文件夹中，也不是在文件库设置中选择的文件夹，"
                   "文件未导入。")
                    .arg(info.folder),
                tr("警告"), IStoreHost::Warning);
        IntakeResult refused;
        refused.failed = int(sources.size());
        return refused;
    }
    m_batching = true;
    // Looked at again once the lock is taken: another program may have imported it meanwhile.
    std::optional<FILETIME> created;
    auto importedAlready = [&](const QString& source) { return importedBefore(source, created); };
    for (const QString& source : sources) {
        if (!PassesIgnoreOptions(source))
            continue;
        if (!m_options->acceptedTypes.IsEmpty() &&
            FindExtensionInList(m_options->acceptedTypes, dotExtension(source)) < 0)
            continue;
        const QString name = QFileInfo(source).fileName();
        if (!step(QStringLiteral("Adding file %1").arg(source))) {
            m_result.cancelled = true;
            break;
        }
        if (!confirmLibraryFile(source, Question::AddFile))
            continue;
        QString target = source;
        try {
            storeBatchWhenDue();
            if (importedAlready(source) || (beginWrite() && importedAlready(source)))
                continue;
            if (repository) {
                CTFiles numbering(&m_context);
                const int number = numbering.GetNextFileID();
                target = CopyIntoRepository(source, [&] { return info.MakeFileName(name, number); });
                if (target.isEmpty()) {
                    ++m_result.failed; // no copy, so no row and no source record
                    continue;
                }
            }
            const Outcome outcome = addResolved(resolved(target), name, [&](int id) {
                // A source that vanished meanwhile cannot be recorded; its file still counts.
                // Missing when it was looked up, the source is looked at again.
                const bool recorded = created ? RecordAddedFile(source, m_context, id, *created)
                                              : RecordAddedFile(source, m_context, id);
                if (recorded && created && m_sources)
                    m_sources->added(source, id, *created);
                return recorded || !QFileInfo::exists(source);
            });
            if (outcome.kind != Outcome::Added && repository)
                QFile::remove(target); // the copy has no row of its own (its savepoint rolled back)
            keep(outcome, repository ? target : QString());
        } catch (...) {
            ++m_result.failed;
            if (repository && target != source && !target.isEmpty())
                QFile::remove(target);
        }
    }
    const IntakeResult result = finish();
    if (m_run.showInformationDialogs && result.added == 1)
        StoreHost().showFileInformation(&m_context, result.addedIds.first());
    else if (m_run.showInformationDialogs && result.added > 1)
        StoreHost().showMultipleFileInformation(&m_context, result.addedIds);
    return result;
}
