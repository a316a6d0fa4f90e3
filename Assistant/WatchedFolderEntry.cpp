/*
 * Turns the watched folders of one recorded library into scan entries and scans one such folder
 * into that library. LoadWatchedFolderEntries opens the library, copies each WFolders row into a
 * CTWatchedFolder_Entry together with the library's path and mode, and fills in the folder's tags.
 * ScanFolder later opens the library again on its own, narrows the walked files by extension, by
 * the unchanged-file check and by files still being written, and then hands the rest to
 * AddWatchedFolderFiles. Problems are reported once per library through the FailureLog, and a
 * clean pass clears that report.
 */
#include "Assistant/WatchedFolderEntry.h"

#include "Assistant/AssistantIntake.h"
#include "Assistant/AssistantStoreHost.h"
#include "Assistant/FolderScan.h"
#include "Assistant/LibraryAccess.h"
#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchDatabase.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/SetInfo.h"
#include "store/tables/IDData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFExtensions.h"
#include "store/tables/TTags.h"
#include "store/tables/TWatchedFolder.h"
#include "store/tables/TableRows.h"
#include "store/tables/UnchangedFiles.h"

namespace {

CTWatchedFolder_Entry entryFromFolder(const CTWatchedFolder& folder, const WatchedLibrary& library)
{
    CTWatchedFolder_Entry entry;
    entry.collection = folder.collectionId;
    entry.texts = folder.texts;
    entry.idWFolder = folder.id;
    entry.mode = library.mode;
    entry.lib = library.lib;
    entry.name = folder.Name;
    entry.path = folder.Path;
    // Stored as 1 or 0 because the entry keeps the flag as an int, which ScanFolder compares with
    // 0.
    entry.includeSubfolders = folder.IncludeSubfolders ? 1 : 0;
    entry.frequency = folder.Frequency;
    entry.allFileType = folder.AllFileType;
    return entry;
}

} // namespace

bool LoadWatchedFolderEntries(const WatchedLibrary& library, QList<CTWatchedFolder_Entry>& entries,
                              FailureLog& failures)
{
    CLibraryDatabase database;
    QString why;
    // A library that cannot be opened is reported under its path, and the caller gets false with
    // entries left as they were.
    if (!OpenExistingLibrary(database, library.lib, why)) {
        failures.report(library.lib, why);
        return false;
    }
    // A newer program's library or a read-only one takes no file: its folders are not scanned,
    // rather than every file failing again at every pass.
    if (database.IsReadOnly())
        return true;
    CTWatchedFolder folders(&database);
    if (!folders.SelectAll()) {
        failures.report(library.lib,
                        QStringLiteral("%1: the watched folders cannot be read").arg(library.lib));
        return false;
    }
    // Rows are appended to entries, which is not cleared first, so the caller's list can gather
    // the folders of several libraries.
    for (; folders.rowLoaded(); folders.MoveNext())
        entries.append(entryFromFolder(folders, library));
    CTTags tags(&database);
    for (CTWatchedFolder_Entry& entry : entries) {
        // The folder's own tags are what UseTags gives its files; with none, the files keep
        // the keywords they carry.
        CIDData folderTags;
        tags.LoadWatchedFolderTags(folderTags, entry.idWFolder);
        entry.texts.tags = folderTags.names.join(QLatin1Char(';'));
        // With no folder tags, given.tags is turned off so that UseTags does not apply an empty
        // tag list over the files' own keywords.
        if (entry.texts.tags.isEmpty())
            entry.texts.given.tags = false;
    }
    return true;
}

int CTWatchedFolder_Entry::ScanFolder(ScanEnvironment& environment) const
{
    // Checked before the walk: a paused environment or one without a property reader adds nothing
    // and reports nothing.
    if (environment.pause || !environment.properties)
        return 0;
    QList<WalkedFile> files;
    // The walk takes environment.pause, so a pause during the walk leaves a partial list, which
    // the next check throws away.
    CollectFolderFiles(path, includeSubfolders != 0, files, environment.pause);
    if (files.isEmpty() || environment.pause)
        return 0;

    CLibraryDatabase database;
    QString why;
    if (!OpenExistingLibrary(database, lib, why)) {
        environment.failures.report(lib, why);
        return 0;
    }
    try {
        int added = 0;
        QString databaseError;
        // Inside the lambda each return leaves only the lambda, so added stays 0 on those paths,
        // while ran stays true and no second report is made.
        const bool ran = RunCatchingDatabaseErrors(
            [&] {
                if (!allFileType) {
                    CIDData types;
                    CTFExtensions(&database).LoadWatchedFolderExtensions(types, idWFolder);
                    FilterByExtensions(files, types.names);
                    if (files.isEmpty())
                        return;
                }
                QString repository;
                if (!GetLibrarySetting(database, QString::fromLatin1(kSettingRepository), repository)) {
                    environment.failures.report(lib, QStringLiteral("Get Repository Failed: %1").arg(lib));
                    return;
                }
                // Files the library holds as they are now are not taken in again; of the others, a
                // file still being written waits for the next pass, so no cut copy is taken for done.
                DropUnchangedFiles(database, mode != LibraryMode::Direct, path, files);
                QStringList changed;
                changed.reserve(files.size());
                for (const WalkedFile& file : std::as_const(files))
                    changed << file.path;
                DropFilesBeingWritten(changed);
                // Nothing left to add counts as a clean pass, so an earlier failure report for
                // this library is cleared.
                if (changed.isEmpty()) {
                    environment.failures.clear(lib);
                    return;
                }
                if (environment.intakeGiven)
                    environment.intakeGiven(changed);
                added = AddWatchedFolderFiles(*this, database, repository, changed, *environment.properties,
                                              environment.pause);
                environment.failures.clear(lib);
            },
            databaseError);
        // A database error thrown inside the lambda surfaces only as ran being false, together
        // with its text.
        if (!ran)
            environment.failures.report(lib, QStringLiteral("%1: %2").arg(lib, databaseError));
        return added;
    } catch (const AssistantFatalError&) {
        environment.failures.report(lib, QStringLiteral("%1 cannot be scanned").arg(lib));
    }
    return 0;
}
