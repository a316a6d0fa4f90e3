#include "store/intake/FileIntake.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/files/DiskFull.h"
#include "store/files/FindData.h"
#include "store/files/IntakeFilters.h"
#include "store/files/RepositoryFolder.h"
#include "store/files/Shortcut.h"
#include "store/host/StoreHost.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/IntakeTexts.h"
#include "store/intake/RepositoryCopy.h"
#include "store/intake/RepositoryImport.h"
#include "store/intake/RunCacheSize.h"
#include "store/properties/DocumentProperties.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"
#include "store/schema/SetInfo.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/KnownPaths.h"
#include "store/tables/KnownSources.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FileIntake", text);
}

// A database error as the user reads it: a full disk names the library's folder.
QString databaseFailure(const CppSQLite3Exception& e, const CLibraryDatabase* database)
{
    // The connection keeps the step's own code, where the wrapper may give a generic one.
    const bool full =
        (e.errorCode() & 0xff) == SQLITE_FULL ||
        (database && database->db().handle() && sqlite3_errcode(database->db().handle()) == SQLITE_FULL);
    if (full && database)
        return DiskFullMessage(QFileInfo(database->path()).absolutePath());
    return e.errorMessage();
}

QString resolved(const QString& path)
{
    const QString target = ResolveShortcut(path);
    return target.isEmpty() ? path : target;
}

// A batch is stored once it holds this many files or is this old, so that another program
// waiting for the library never waits long. The age is what bounds the wait: small files come in
// at some 10,000 a second, and a bound of a few hundred stored the batch many times a second.
constexpr int kBatchFiles = 2000;
constexpr qint64 kBatchMilliseconds = 250;

// Failures named in the closing message; the rest are counted.
constexpr int kNamedFailures = 10;

// A name that was not valid UTF-8 on disk comes back with replacement characters and names no
// file (or another file); it must never be stored.
bool nameSurvives(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return true;
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString dotExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

QString IntakeDatabaseReason()
{
    return tr("文件库无法写入（正忙、只读或出错）");
}

FileIntake::FileIntake(LibraryContext& context, const AddFileOptions* options, const IntakeRun& run)
    : m_context(context), m_options(std::make_unique<AddFileOptions>(options ? *options : AddFileOptions())),
      m_run(run)
{}

FileIntake::~FileIntake() = default;

bool FileIntake::confirmLibraryFile(const QString& path, Question question)
{
    // An open library is refused later without a question.
    if (!m_run.askLibraryFiles || !HasLibraryFileExtension(path) || IsHeldDatabaseFile(path))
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
    return m_context.host->ask(text.arg(title), caption, IStoreHost::OkCancel, IStoreHost::Warning) ==
           IStoreHost::Ok;
}

void FileIntake::beginProgress(qsizetype count)
{
    m_result = IntakeResult();
    m_progress.reset();
    if (m_run.showProgress && count > 1)
        m_progress = m_context.host->beginProgress(tr("导入文件..."), int(count));
}

bool FileIntake::step(const QString& text)
{
    if (m_run.pause && m_run.pause->load())
        return false;
    if (!m_progress)
        return true;
    m_progress->setText(text);
    m_progress->step();
    return !m_progress->cancelled();
}

KnownPaths& FileIntake::known()
{
    if (!m_known)
        m_known = std::make_unique<KnownPaths>(*m_context.database);
    return *m_known;
}

KnownSources& FileIntake::sources()
{
    if (!m_sources) {
        m_sources = std::make_unique<KnownSources>(*m_context.database);
        m_sources->setWriteLocked(m_batch || m_reading);
    }
    return *m_sources;
}

bool FileIntake::importedBefore(const QString& source, const FILETIME& created)
{
    try {
        return sources().importedBefore(source, created);
    } catch (const CppSQLite3Exception&) {
        return true;
    }
}

bool FileIntake::copiedBefore(const QString& source)
{
    try {
        if (!sources().hasRecordsOf(source))
            return false;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    WIN32_FIND_DATAW found;
    return ReadFindData(source, found) && importedBefore(source, found.ftCreationTime);
}

void FileIntake::fillRecord(CTFiles& record, const QString& path, const QString& name,
                            const QString& readFrom, const WIN32_FIND_DATAW* found)
{
    const AddFileOptions& o = *m_options;
    record.Path = readFrom.isEmpty() ? path : readFrom;
    record.extensionId = -1;
    // Read from the file exactly what the options do not give.
    const DocumentTexts& given = o.texts;
    record.fill = given.given.inverted();
    FillFromDisk(record, *m_context.properties, *m_context.host, &m_typeIds, found,
                 readFrom.isEmpty() ? QString() : path);
    record.Name = name.isEmpty() ? QFileInfo(path).fileName() : name;

    // From here on the flags name what the options give, which is what goes into the file.
    record.fill = given.given;
    auto give = [](bool use, const QString& value, QString& field) {
        if (use)
            field = value;
    };
    give(given.given.title, given.title, record.Title);
    give(given.given.author, given.author, record.Author);
    give(given.given.subject, given.subject, record.Subject);
    give(given.given.category, given.category, record.Category);
    give(given.given.comments, given.comments, record.Comments);
    give(given.given.tags, given.tags, record.Tags);

    m_clock.now(record.addedTime);
    // The given properties go into the file too (PDF files only); with none given the file is
    // not even opened.
    if (given.given.any())
        WriteSummaryProperties(record, *m_context.properties);
    record.Path = path;
}

int FileIntake::writeRecord(CTFiles& record)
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

FileIntake::Outcome FileIntake::addResolved(const QString& path, const QString& name,
                                            const std::function<bool(int id)>& withRow,
                                            const QString& readFrom, const WIN32_FIND_DATAW* found)
{
    if (!nameSurvives(readFrom.isEmpty() ? path : readFrom))
        return {Outcome::Failed, -1, tr("文件名不是有效的 UTF-8 文本")};
    // Known files are never read or written into. A new file needs the lock; once it is taken
    // the path is looked up again, as another program may have added it meanwhile.
    int knownBefore = known().find(path);
    // Only a file the library does not hold yet is looked at: a rescan of known files stays a walk.
    if (knownBefore <= 0 && readFrom.isEmpty()) {
        const QString refused = bookkeepingReason(path);
        if (!refused.isEmpty())
            return {Outcome::Failed, -1, refused};
    }
    if (knownBefore <= 0 && beginWrite())
        knownBefore = known().find(path);
    if (knownBefore > 0)
        return refreshKnown(knownBefore);

    CTFiles record(&m_context);
    fillRecord(record, path, name, readFrom, found);
    // A lone insert is atomic by itself, and so is the one statement of a batch's withRow (a
    // source record): inside a batch such a row needs no transaction of its own, as a failed
    // record takes its row out again. A row with links has its own (a savepoint inside a batch).
    const bool linked = m_options->collectionValue > 0 || !record.Tags.trimmed().isEmpty();
    if (!linked && m_batch) {
        const int id = writeRecord(record);
        if (id <= 0)
            return {Outcome::Failed, -1, IntakeDatabaseReason()};
        if (withRow && !withRow(id)) {
            // A row that cannot be taken out again would stand half written: the batch goes.
            if (!CTFiles(&m_context).DeleteByID(id))
                endBatch(false);
            return {Outcome::Failed, -1, IntakeDatabaseReason()};
        }
        known().added(path, id);
        return {Outcome::Added, id};
    }
    SqlTransaction transaction(m_context.database->db());
    if (!transaction.active())
        return {Outcome::Failed, -1, IntakeDatabaseReason()}; // busy beyond the time-out, or read-only
    // Another program may have added the file while it was read (not while a batch holds the lock).
    const int knownNow = m_batch ? -1 : known().find(path);
    if (knownNow > 0)
        return {Outcome::Known, knownNow};
    const int id = writeRecord(record);
    if (id <= 0 || (withRow && !withRow(id)) || !transaction.commit())
        return {Outcome::Failed, -1, IntakeDatabaseReason()};
    known().added(path, id);
    return {Outcome::Added, id};
}

FileIntake::Outcome FileIntake::addFile(const QString& path, const QString& name,
                                        const std::function<bool(int id)>& withRow)
{
    if (!confirmLibraryFile(path, Question::AddFile))
        return {Outcome::Declined, -1};
    try {
        return addResolved(resolved(path), name, withRow);
    } catch (const CppSQLite3Exception& e) {
        return {Outcome::Failed, -1, databaseFailure(e, m_context.database)};
    } catch (...) {
        return {Outcome::Failed, -1, IntakeDatabaseReason()};
    }
}

QString FileIntake::bookkeepingReason(const QString& source, const FileIdentity* identity)
{
    // Reading an open database with a descriptor of our own would drop the process's locks on it.
    if (identity ? IsHeldDatabaseFile(source, identity->device, identity->inode) : IsHeldDatabaseFile(source))
        return tr("这是正在使用的文件库数据库文件，不能添加到文件库");
    const QFileInfo info(source);
    if (IsTemporaryCopyName(info.fileName()))
        return tr("这是文件库的存储库正在复制的临时文件，不能添加到文件库");
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("fdt") && suffix != QLatin1String("pdt"))
        return QString();
    const QString& workspace = workspaceFolder();
    if (!workspace.isEmpty() && info.absoluteFilePath().startsWith(workspace))
        return tr("这是工作区副本的记录文件，不能添加到文件库");
    return QString();
}

const QString& FileIntake::workspaceFolder()
{
    if (!m_workspaceFolder) {
        QString folder;
        ReadLibrarySetting(*m_context.database, QString::fromLatin1(kSettingWorkspace), folder);
        folder = QDir::cleanPath(folder);
        m_workspaceFolder =
            folder.isEmpty() || folder == QLatin1String(".") ? QString() : folder + QLatin1Char('/');
    }
    return *m_workspaceFolder;
}

QString FileIntake::shownName(const QString& path) const
{
    const QString& folder = m_run.unpackedFolder;
    if (folder.isEmpty() || !path.startsWith(folder) || path.size() <= folder.size() ||
        (!folder.endsWith(QLatin1Char('/')) && path.at(folder.size()) != QLatin1Char('/')))
        return path;
    QString entry = path.mid(folder.size());
    while (entry.startsWith(QLatin1Char('/')))
        entry.remove(0, 1);
    return tr("%1 中的 %2").arg(m_run.unpackedFrom, entry);
}

void FileIntake::fail(const QString& path, const QString& reason)
{
    ++m_result.failed;
    m_result.failures << tr("%1：%2").arg(shownName(path),
                                          reason.isEmpty() ? IntakeDatabaseReason() : reason);
}

void FileIntake::skip(const QString& path, const QString& reason)
{
    ++m_result.skipped;
    m_result.skips << tr("%1：%2").arg(shownName(path), reason);
}

void FileIntake::count(const Outcome& outcome, const QString& path)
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
        fail(path, outcome.reason);
        break;
    }
}

void FileIntake::storeBatchWhenDue()
{
    if (m_batch && (m_pending.size() >= kBatchFiles || m_batchAge.elapsed() >= kBatchMilliseconds))
        commitBatch();
    if (m_reading && m_batchAge.elapsed() >= kBatchMilliseconds)
        endReading();
}

void FileIntake::beginReading()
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
    known().setWriteLocked(true);
    if (m_sources)
        m_sources->setWriteLocked(true);
}

void FileIntake::endReading()
{
    if (!m_reading)
        return;
    m_reading = false;
    known().setWriteLocked(false);
    if (m_sources)
        m_sources->setWriteLocked(false);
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

bool FileIntake::beginWrite()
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
    known().setWriteLocked(true);
    if (m_sources)
        m_sources->setWriteLocked(true);
    return true;
}

void FileIntake::keep(const Outcome& outcome, const QString& path, const PendingCopy& copy)
{
    // While a batch is open every outcome waits for it, so the ids keep the order of the paths.
    if (m_batch) {
        m_pending << Pending{outcome, path, copy};
        return;
    }
    // A copy whose row stands on its own is finished now; one that cannot be renamed is finished
    // by the next run, as its row exists.
    FinishRepositoryCopy(copy);
    count(outcome, path);
}

void FileIntake::commitBatch()
{
    endBatch(true);
}

int FileIntake::nextFileNumber()
{
    if (m_batch && m_nextFileId > 0)
        return m_nextFileId;
    return CTFiles(&m_context).GetNextFileID();
}

void FileIntake::endBatch(bool store)
{
    endReading();
    m_nextFileId = 0;
    if (!m_batch)
        return;
    const bool stored = store && m_batch->commit();
    const bool diskFull = (m_batch->commitError() & 0xff) == SQLITE_FULL;
    if (!stored)
        m_batch->rollback();
    m_batch.reset();
    known().setWriteLocked(false);
    if (m_sources)
        m_sources->setWriteLocked(false);
    if (!stored) {
        m_typeIds.clear(); // types, rows and source records added in the batch are gone with it
        m_sources.reset();
        m_known.reset();
    }
    for (const Pending& pending : std::as_const(m_pending)) {
        const bool written =
            pending.outcome.kind == Outcome::Added || pending.outcome.kind == Outcome::Refreshed;
        if (stored || !written) {
            if (written)
                FinishRepositoryCopy(pending.copy);
            count(pending.outcome, pending.path);
        } else {
            fail(pending.path, diskFull
                                   ? DiskFullMessage(QFileInfo(m_context.database->path()).absolutePath())
                                   : tr("文件库未能保存这一批文件"));
            DiscardRepositoryCopy(pending.copy); // its row went with the batch
        }
    }
    m_pending.clear();
}

IntakeResult FileIntake::finish()
{
    commitBatch();
    m_batching = false;
    m_progress.reset();
    if (m_run.reportFailures && (m_result.failed > 0 || m_result.skipped > 0)) {
        // Both lists the same way: a count, the first files by name with the reason, the rest counted.
        QStringList parts;
        auto list = [&](int count, const QStringList& lines, const QString& head, const QString& rest) {
            if (count == 0)
                return;
            QString text = head.arg(count) + QLatin1Char('\n');
            for (const QString& line : lines.mid(0, kNamedFailures))
                text += QLatin1Char('\n') + line;
            if (count > kNamedFailures)
                text += QLatin1Char('\n') + rest.arg(count - kNamedFailures);
            parts << text;
        };
        list(m_result.failed, m_result.failures, tr("有 %1 个文件未能添加到文件库。"),
             tr("另有 %1 个文件未能添加。"));
        list(m_result.skipped, m_result.skips, tr("有 %1 个文件按导入选项未添加。"),
             tr("另有 %1 个文件未添加。"));
        const bool failed = m_result.failed > 0;
        m_context.host->message(parts.join(QStringLiteral("\n\n")),
                                failed ? tr("警告") : tr("沛澜智慧文档管理"),
                                failed ? IStoreHost::Warning : IStoreHost::Information);
    }
    IntakeResult result = m_result;
    m_result = IntakeResult();
    return result;
}

IntakeResult FileIntake::addInPlace(const QStringList& paths)
{
    beginProgress(paths.size());
    m_batching = true;
    // Added where they lie, files are not filtered by type or place; an editor's passing
    // temporary file is still no document.
    const bool skipTemporary = IgnoreOptions::Read(*m_context.host).tmpFiles;
    for (const QString& given : paths) {
        if (skipTemporary && IsTemporaryFileName(given)) {
            skip(given, tr("按选项忽略临时文件"));
            continue;
        }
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
            if (m_run.sourcesTakenOnce && known().find(path) <= 0 && copiedBefore(path))
                continue;
            keep(addResolved(path, QString(), {}), path);
        } catch (const CppSQLite3Exception& e) {
            fail(path, databaseFailure(e, m_context.database)); // one bad file never ends the run
        } catch (...) {
            fail(path, QString());
        }
    }
    return finish();
}

bool FileIntake::keepLibraryFields(CTFiles& record, int oldId)
{
    CTFiles old(&m_context);
    if (!old.SelectByID(oldId) || !old.rowLoaded())
        return false;
    old.FinishQuery();
    // The name shown, the time of adding and the flags are the library's own; so are a category
    // and comments that the file gives none of (a PDF has no place for them).
    record.Name = old.Name;
    record.addedTime = old.addedTime;
    record.flags = (old.flags & ~quint32(CTFiles::MissingOnDisk)) | (record.flags & CTFiles::MissingOnDisk);
    if (record.Category.isEmpty())
        record.Category = old.Category;
    if (record.Comments.isEmpty())
        record.Comments = old.Comments;
    return true;
}

IntakeResult FileIntake::reimport(const QStringList& paths)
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
            // A checked-out working copy is no file of its own: its changes reach its row when the
            // workspace restores it.
            if (oldId <= 0 && !workspaceFolder().isEmpty() &&
                QFileInfo(path).absoluteFilePath().startsWith(workspaceFolder()))
                continue;
            CTFiles record(&m_context);
            fillRecord(record, path, QString(), QString());
            // The new row, the moved links and the removal of the old row stand or fall together.
            SqlTransaction transaction(m_context.database->db());
            const bool kept = transaction.active() && (oldId <= 0 || keepLibraryFields(record, oldId));
            const int newId = kept ? writeRecord(record) : -1;
            if (newId <= 0 || (oldId > 0 && !MoveFileRow(*m_context.database, oldId, newId)) ||
                !transaction.commit()) {
                fail(path, IntakeDatabaseReason());
                continue;
            }
            count({Outcome::Added, newId}, path);
        } catch (const CppSQLite3Exception& e) {
            fail(path, databaseFailure(e, m_context.database));
        } catch (...) {
            fail(path, QString());
        }
    }
    return finish();
}

void FileIntake::recoverRepository(const QString& folder)
{
    try {
        RecoverRepositoryCopies(folder, [&](const QString& path) { return known().find(path) > 0; });
    } catch (const CppSQLite3Exception&) {
        // Left for the next run; a temporary is never taken for a repository file.
    }
}

IntakeResult FileIntake::importSources(const QStringList& sources, RepositoryInfo& info)
{
    beginProgress(sources.size());
    const bool repository = m_context.repositoryFlag == LibraryMode::Repository;
    if (repository && !IsRepositoryFolderAllowed(info.folder, *m_context.host)) {
        m_progress.reset();
        if (m_run.reportFailures)
            m_context.host->message(
                tr("存储库文件夹 %1 不在程序的数据文件夹中，也不是在文件库设置中选择的文件夹，"
                   "文件未导入。")
                    .arg(info.folder),
                tr("警告"), IStoreHost::Warning);
        IntakeResult refused;
        refused.failed = int(sources.size());
        return refused;
    }
    // Every run that copies holds the folder shared; the first one alone finishes what a killed
    // run left.
    std::unique_ptr<RepositoryFolderLock> folderLock;
    const bool folderReady = repository && QDir().mkpath(info.folder);
    if (folderReady) {
        folderLock = std::make_unique<RepositoryFolderLock>(info.folder);
        if (folderLock->exclusive())
            recoverRepository(info.folder);
        folderLock->share();
    }
    m_batching = true;
    const RunCacheSize cacheSize(m_context.database->db(), repository ? sources.size() : 0);
    const IgnoreOptions ignore = IgnoreOptions::Read(*m_context.host);
    // Sources mostly share a folder: it is opened once and its files are looked up by name.
    OpenFolder sourceFolder;
    for (const QString& source : sources) {
        const QString ignored = IgnoredBecause(source, ignore);
        if (!ignored.isEmpty()) {
            skip(source, ignored);
            continue;
        }
        if (!m_options->acceptedTypes.IsEmpty() &&
            FindExtensionInList(m_options->acceptedTypes, dotExtension(source)) < 0) {
            skip(source, tr("不是所选的文件类型"));
            continue;
        }
        const QString name = QFileInfo(source).fileName();
        if (!step(QStringLiteral("Adding file %1").arg(source))) {
            m_result.cancelled = true;
            break;
        }
        if (!confirmLibraryFile(source, Question::AddFile))
            continue;
        if (!nameSurvives(source)) {
            fail(source, tr("文件名不是有效的 UTF-8 文本"));
            continue;
        }
        // The source is read once: its identity tells a database this process holds, its creation
        // time names it in the source records, and a plain file added where it lies keeps what was
        // read as its disk facts.
        sourceFolder.openFolderOf(source);
        WIN32_FIND_DATAW found;
        bool link = false;
        FileIdentity identity;
        // A source copied into the repository lends the row none of its attributes.
        const bool exists =
            ReadFindDataNotingLinkAt(sourceFolder.descriptorFor(source), sourceFolder.nameOf(source), found,
                                     link, &identity, !repository);
        if (const QString refused = bookkeepingReason(source, exists ? &identity : nullptr);
            !refused.isEmpty()) {
            fail(source, refused);
            continue;
        }
        PendingCopy copy;
        try {
            storeBatchWhenDue();
            // Looked at again once the lock is taken: another program may have imported it meanwhile.
            auto importedAlready = [&] { return exists && importedBefore(source, found.ftCreationTime); };
            if (importedAlready() || (beginWrite() && importedAlready()))
                continue;
            // Added in place before the library switched to the repository.
            if (m_run.sourcesTakenOnce && known().find(source) > 0)
                continue;
            auto record = [&](int id) {
                // A source that is gone cannot be recorded; its file still counts.
                return !exists || RecordAddedFile(source, m_context, id, found.ftCreationTime);
            };
            // Under the lock the records are not read again: this run's own are remembered.
            auto remember = [&](const Outcome& outcome) {
                if (exists && outcome.kind == Outcome::Added && m_batch && m_sources)
                    m_sources->added(source, outcome.id, found.ftCreationTime);
                return outcome;
            };
            if (!repository) {
                const bool plain = exists && !link && !IsDesktopEntryName(source);
                keep(remember(plain ? addResolved(source, name, record, QString(), &found)
                                    : addResolved(resolved(source), name, record)),
                     source);
                continue;
            }
            const int number = nextFileNumber();
            m_nextFileId = 0; // counted on below only when this file's row is added
            WIN32_FIND_DATAW copied;
            // In the run's folder each name is tried in turn: the copy looks at the folder itself.
            int counter = 0;
            copy = CopyIntoRepositoryPending(
                source,
                [&] {
                    return folderReady ? info.FileNameCandidate(name, number, counter++)
                                       : info.MakeFileName(name, number);
                },
                &sourceFolder, folderLock ? &folderLock->folder() : nullptr, &copied);
            if (copy.isNull()) {
                // no row, no source record
                fail(source, WriteFailureMessage(errno, info.folder,
                                                 tr("无法复制到存储库文件夹 %1").arg(info.folder)));
                continue;
            }
            // A copy that is a shortcut is recorded by its target, as a file added in place would
            // be; the copy itself is a plain file this run made, never a link.
            const QString target =
                IsDesktopEntryName(copy.temporary) ? resolved(copy.temporary) : copy.temporary;
            const Outcome outcome = target != copy.temporary
                                        ? addResolved(target, name, record)
                                        : addResolved(copy.path, name, record, copy.temporary, &copied);
            if (outcome.kind != Outcome::Added) {
                DiscardRepositoryCopy(copy); // the copy has no row of its own (its savepoint rolled back)
                copy = PendingCopy();
            } else if (m_batch) {
                m_nextFileId = outcome.id + 1;
            }
            keep(remember(outcome), source, copy);
        } catch (const CppSQLite3Exception& e) {
            fail(source, databaseFailure(e, m_context.database));
            DiscardRepositoryCopy(copy);
        } catch (...) {
            fail(source, QString());
            DiscardRepositoryCopy(copy);
        }
    }
    const IntakeResult result = finish();
    if (m_run.showInformationDialogs && result.added == 1)
        m_context.host->showFileInformation(&m_context, result.addedIds.first());
    else if (m_run.showInformationDialogs && result.added > 1)
        m_context.host->showMultipleFileInformation(&m_context, result.addedIds);
    return result;
}
