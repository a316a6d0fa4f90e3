/*
 * Wraps each intake in a StoreJob that writes to the window's library over a connection of its
 * own: the public runs build a FileIntake on the context the job supplies, and run turns a refused
 * job into no value, so the caller runs the intake itself.
 */
#include "store/intake/IntakeWorker.h"

#include "store/intake/FileIntake.h"
#include "store/jobs/StoreJob.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

bool IntakeWorker::canRun(const LibraryContext& context)
{
    return StoreJob::canRun(context, StoreJob::Access::Write);
}

bool IntakeWorker::running()
{
    return StoreJob::running();
}

void IntakeWorker::whenIdle(QObject* context, std::function<void()> then)
{
    StoreJob::whenIdle(context, std::move(then));
}

std::optional<IntakeResult> IntakeWorker::importSources(const QStringList& sources,
                                                        const AddFileOptions* options, RepositoryInfo& info,
                                                        const IntakeRun& run)
{
    if (!info.context)
        return std::nullopt;
    // A copy, so the worker's context replaces the window's in the repository info without
    // changing the caller's info.
    RepositoryInfo workerInfo = info;
    return IntakeWorker::run(*info.context, [&](LibraryContext& context) {
        workerInfo.context = &context;
        FileIntake intake(context, options, run);
        return intake.importSources(sources, workerInfo);
    });
}

std::optional<IntakeResult> IntakeWorker::addInPlace(const QStringList& paths, const AddFileOptions* options,
                                                     LibraryContext& context, const IntakeRun& run)
{
    return IntakeWorker::run(context, [&](LibraryContext& workerContext) {
        FileIntake intake(workerContext, options, run);
        return intake.addInPlace(paths);
    });
}

std::optional<IntakeResult> IntakeWorker::run(LibraryContext& window,
                                              const std::function<IntakeResult(LibraryContext& context)>& job)
{
    IntakeResult result;
    // The result is filled inside the job and only read when runOnLibrary reports that the job
    // ran.
    if (!StoreJob::runOnLibrary(window, StoreJob::Access::Write,
                                [&](LibraryContext& context) { result = job(context); }))
        return std::nullopt;
    return result;
}
