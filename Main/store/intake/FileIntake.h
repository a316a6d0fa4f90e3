#pragma once

#include "store/files/FileTime.h"
#include "store/intake/IntakeRun.h"
#include "store/intake/RepositoryCopy.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CTFiles;
class IStoreProgress;
class KnownPaths;
class KnownSources;
class SqlTransaction;
struct AddFileOptions;
struct FileIdentity;
struct LibraryContext;
struct RepositoryInfo;
struct WIN32_FIND_DATAW;

// The one intake of files into a library, shared by the main program and the assistant: the
// adding of the library view, the repository import, the re-import after a save and the
// assistant's watched-folder scans are runs of this class with other IntakeRun settings.
// Every file is written in its own transaction (a savepoint inside a batch of files that is
// opened at the first file that needs writing and committed every few hundred milliseconds), so
// a file is either wholly in the library (row, tags, collection, source record) or not at all;
// one failing file never ends the run.
class FileIntake
{
public:
    // What became of one file.
    struct Outcome
    {
        enum Kind
        {
            Added,
            Known,
            Refreshed,
            Declined,
            Failed
        } kind = Failed;
        int id = -1;      // the row's id for Added, Known and Refreshed
        QString reason{}; // why, for Failed
    };

    // options: what every file gets (nothing given when null); the intake keeps its own copy.
    FileIntake(LibraryContext& context, const AddFileOptions* options, const IntakeRun& run);
    ~FileIntake();
    FileIntake(const FileIntake&) = delete;
    FileIntake& operator=(const FileIntake&) = delete;

    // Adds the files where they lie (direct mode, conversion to PDF, the assistant's direct
    // libraries).
    IntakeResult addInPlace(const QStringList& paths);
    // Adds the one file that now lies at path (a repository copy or the file itself) under name.
    // withRow runs inside the file's transaction after its row and links were written; when it
    // returns false nothing of the file is kept.
    Outcome addFile(const QString& path, const QString& name,
                    const std::function<bool(int id)>& withRow = {});
    // Replaces the rows of changed files by new ones that keep their collections and tags.
    IntakeResult reimport(const QStringList& paths);
    // The repository import: ignore filters, accepted types, sources imported before, copies
    // into the repository in repository mode, source records, information dialogs.
    IntakeResult importSources(const QStringList& sources, RepositoryInfo& info);

private:
    enum class Question
    {
        AddFiles,
        AddFile,
        Reimport
    };
    bool confirmLibraryFile(const QString& path, Question question);
    void beginProgress(qsizetype count);
    // Steps the progress window; false when the user cancelled or the pause flag is set.
    bool step(const QString& text);
    // readFrom: where the file lies until its row is stored, when not at path (a repository copy).
    // found: the file's find data, when it was just read.
    Outcome addResolved(const QString& path, const QString& name, const std::function<bool(int id)>& withRow,
                        const QString& readFrom = QString(), const WIN32_FIND_DATAW* found = nullptr);
    // The per-file core before the insert: the record from the disk and the options.
    void fillRecord(CTFiles& record, const QString& path, const QString& name, const QString& readFrom,
                    const WIN32_FIND_DATAW* found = nullptr);
    // The row and its links, inside the caller's transaction; the new id or -1.
    int writeRecord(CTFiles& record);
    // Gives a re-imported file's new record what the library keeps of its old row and the file
    // does not carry; false when that row cannot be read.
    bool keepLibraryFields(CTFiles& record, int oldId);
    // The library's workspace folder with "/" at its end; empty when it has none.
    const QString& workspaceFolder();
    Outcome refreshKnown(int id);
    void count(const Outcome& outcome, const QString& path);
    // The source as the messages name it.
    QString shownName(const QString& path) const;
    void fail(const QString& path, const QString& reason);
    // Why a source is not a document but the bookkeeping of a library (a database this process
    // has open, with its journals; a repository copy under its temporary name; a working copy's
    // stamp in the workspace folder); empty for a document. identity: the file's, when it was just
    // looked at.
    QString bookkeepingReason(const QString& source, const FileIdentity* identity = nullptr);
    void skip(const QString& path, const QString& reason);
    // Finishes or removes what a killed run left in the repository folder.
    void recoverRepository(const QString& folder);
    // Ends a run: stores the open batch, closes the progress window, reports failures.
    IntakeResult finish();
    KnownPaths& known();
    // Whether the source of this creation time was imported before (or the library cannot answer).
    bool importedBefore(const QString& source, const FILETIME& created);
    // Whether the source was copied into the repository before (its library file still there).
    bool copiedBefore(const QString& source);
    KnownSources& sources();
    // The batch of a run of many files: opened at the run's first write, so that a run that
    // writes nothing never takes the library's write lock; stored when it has grown, before a
    // question and at the end. Files of a batch count only once it is stored; a batch that cannot
    // be stored takes its repository copies with it.
    void storeBatchWhenDue();
    // Called before a write: opens the batch when the run has one and it is not open. True when
    // the lock was taken just now, so that what was read before must be read again under it.
    bool beginWrite();
    // Between writes an in-place run reads in one read transaction, which nobody's writing waits
    // for and which keeps the rows it sees still, as the batch did; ended before the first write,
    // at the batch's cadence and with it.
    void beginReading();
    void endReading();
    // The number in the name of the next repository copy, the library's next file id: read at a
    // batch's first copy, then counted on from the batch's own rows, as nobody else adds rows while
    // the batch holds the lock.
    int nextFileNumber();
    void keep(const Outcome& outcome, const QString& path, const PendingCopy& copy = PendingCopy());
    void commitBatch();
    // Stores the open batch, or with store false rolls it back: its files then count as failed.
    void endBatch(bool store);

    struct Pending
    {
        Outcome outcome;
        QString path;
        PendingCopy copy;
    };

    LibraryContext& m_context;
    std::unique_ptr<AddFileOptions> m_options;
    IntakeRun m_run;
    std::unique_ptr<IStoreProgress> m_progress;
    IntakeResult m_result;
    std::unique_ptr<KnownPaths> m_known;
    std::unique_ptr<KnownSources> m_sources;
    // File type ids by extension, for this run.
    QHash<QString, int> m_typeIds;
    // The library's workspace folder with "/" at its end, read at the first need.
    std::optional<QString> m_workspaceFolder;
    bool m_batching = false; // this run writes in batches
    std::unique_ptr<SqlTransaction> m_batch;
    bool m_reading = false;
    QElapsedTimer m_batchAge;
    QList<Pending> m_pending;
    // The next file id while the open batch has just added a row; 0 when it must be read.
    int m_nextFileId = 0;
    // The time of adding, with the zone looked up once for the run.
    WallClock m_clock;
};
