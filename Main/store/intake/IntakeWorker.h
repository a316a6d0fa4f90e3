#pragma once

#include "store/intake/IntakeRun.h"

#include <QStringList>

#include <functional>
#include <optional>

class QObject;
struct AddFileOptions;
struct LibraryContext;
struct RepositoryInfo;

// Runs an interactive intake as a job (StoreJob) with a read-write connection of its own to the
// library, while the window's thread serves its events; the caller still gets the result at once.
// The worker asks the user through the window's host (JobHostRelay). User input reaches only the
// windows the run shows (the progress window, its questions).
class IntakeWorker
{
public:
    // The repository import of sources into the library of info's context; no value when the run
    // cannot go on a worker (see canRun), and the caller then runs it itself.
    static std::optional<IntakeResult> importSources(const QStringList& sources,
                                                     const AddFileOptions* options, RepositoryInfo& info,
                                                     const IntakeRun& run);

    // The adding of files where they lie into the library of context; no value as above.
    static std::optional<IntakeResult> addInPlace(const QStringList& paths, const AddFileOptions* options,
                                                  LibraryContext& context, const IntakeRun& run);

    // Whether a run can go on a worker from here: on the application's thread, on a library that
    // another connection can write beside this one (WAL journal, writable), with no transaction of
    // the caller open on the window's connection, which the worker would wait for, and no statement
    // of the caller still reading, which would keep the rows before the run in view.
    static bool canRun(const LibraryContext& context);

    // Whether a run on a worker is going; while one is, nothing else may write to its library from
    // the window's thread.
    static bool running();
    // Calls then at once when no run is going, else from the event loop once none is; never once
    // context (when given) is gone.
    static void whenIdle(QObject* context, std::function<void()> then);

private:
    // Runs job on the worker with the worker's context of the window's library.
    static std::optional<IntakeResult> run(LibraryContext& window,
                                           const std::function<IntakeResult(LibraryContext& context)>& job);
};
