#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// How one run of the intake treats the files it is given. The defaults are those of the main
// program's interactive adding; Unattended() is the assistant's watched-folder intake.
struct IntakeRun
{
    // What becomes of a path that the library already holds (exact comparison).
    enum class KnownPath
    {
        Skip,    // not added again; its id is reported
        Refresh, // its row, id and links stay; changed size, times, attributes and the missing flag are
                 // stored
    };

    // Ask before adding a ".twk" library file.
    bool askLibraryFiles = true;
    // Show the progress window (for more than one path).
    bool showProgress = true;
    // Open the file-information dialogs after a repository import that added files.
    bool showInformationDialogs = true;
    // Tell the user which files could not be added and which were left out for the options.
    bool reportFailures = true;
    KnownPath knownPath = KnownPath::Skip;
    // A source is taken in once whatever the library's mode was then: added in place, a source
    // already copied into the repository is skipped; copied into the repository, a source the
    // library holds where it lies is skipped. For watched folders, whose library may switch modes.
    bool sourcesTakenOnce = false;
    // Tested before each file; when set the run stops (files added so far stay).
    const std::atomic_bool* pause = nullptr;
    // Sources unpacked from an archive into unpackedFolder are named in the messages by
    // unpackedFrom (the archive) and their entry, not by the temporary path they were taken from.
    QString unpackedFolder;
    QString unpackedFrom;

    static IntakeRun Interactive() { return IntakeRun(); }
    // No window, no question: the assistant's intake.
    static IntakeRun Unattended(const std::atomic_bool* pause = nullptr)
    {
        IntakeRun run;
        run.askLibraryFiles = false;
        run.showProgress = false;
        run.showInformationDialogs = false;
        run.reportFailures = false;
        run.knownPath = KnownPath::Refresh;
        run.sourcesTakenOnce = true;
        run.pause = pause;
        return run;
    }
};

// What a run did.
struct IntakeResult
{
    int added = 0;     // new rows
    int refreshed = 0; // known rows whose disk facts were stored again
    int known = 0;     // known rows left as they were
    int failed = 0;    // files that could not be added (copy, database or read failures)
    // One line per failed file: its path and why, in list order.
    QStringList failures;
    int skipped = 0; // files left out for the run's options (ignored kinds, types not chosen)
    // One line per skipped file: its path and why, in list order.
    QStringList skips;
    QList<int> addedIds;
    // The ids of the added files and of the known files, in list order (a path given twice
    // appears twice).
    QList<int> ids;
    bool cancelled = false;
};
