/*
 * Carries out the automation requests through the optional hooks, and each request ends by calling
 * done with its result. show acts at once. addFile waits while an intake worker runs, then imports
 * only into the default library and only when that library is open. During the import it swaps the
 * library context's host for a DeferredMessagesHost, so messages appear after done has answered.
 * convertToPdf opens a dialog without waiting for it and calls done when the dialog finishes.
 */
#include "automation/AutomationActions.h"

#include "automation/DeferredMessagesHost.h"

#include "pdf/conversion/ConversionRecords.h"
#include "pdf/conversion/ConvertToPDFDlg.h"

#include "store/host/StoreHost.h"
#include "store/intake/IntakeWorker.h"
#include "store/intake/RepositoryImport.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"

#include <QFileInfo>

AutomationActions::AutomationActions(Hooks hooks, IStoreHost& host) : m_hooks(std::move(hooks)), m_host(host)
{}

void AutomationActions::show(Done done)
{
    const QString library = m_hooks.defaultLibraryPath ? m_hooks.defaultLibraryPath() : QString();
    if (!library.isEmpty() && m_hooks.openLibrary)
        m_hooks.openLibrary(library);
    if (m_hooks.showMainWindow)
        m_hooks.showMainWindow();
    done(0);
}

void AutomationActions::addFile(const QString& path, Done done)
{
    // A run adding files on a worker holds the library's write lock; this one would wait for it on
    // the window's thread, which the run's questions need.
    if (IntakeWorker::running()) {
        // The same path and done are replayed through addFile later, so the worker check and the
        // library lookup are redone at that time.
        IntakeWorker::whenIdle(&m_alive, [this, path, done] { addFile(path, done); });
        return;
    }
    const QFileInfo info(path);
    const QString library = m_hooks.defaultLibraryPath ? m_hooks.defaultLibraryPath() : QString();
    RepositoryInfo* target =
        !library.isEmpty() && m_hooks.findOpenLibrary ? m_hooks.findOpenLibrary(library) : nullptr;
    // A relative or missing path, or a default library that is not open, still answers with
    // done(0).
    if (!info.isAbsolute() || !info.exists() || !target || !target->context) {
        done(0);
        return;
    }
    // What the intake has to tell (a refused or failed file) waits until the caller has its answer.
    IStoreHost* libraryHost = target->context->host;
    // Messages go on to the library's own host when it has one, and otherwise to the actions'
    // host.
    DeferredMessagesHost deferred(libraryHost ? *libraryHost : m_host);
    target->context->host = &deferred;
    QStringList sources;
    QStringList outside;
    if (info.isDir())
        GatherFilesForImport(info.absoluteFilePath(), true, sources, deferred, &outside);
    else
        sources << info.absoluteFilePath();
    // When the folder yields no files, the import call is skipped and the count is 0.
    const int added = sources.isEmpty() ? 0 : ImportFilesToRepository(sources, nullptr, *target, false);
    TellLinksOutside(deferred, outside);
    // The library's host is restored before done is called, and release() comes after done, so the
    // kept messages are posted only once the caller has its count.
    target->context->host = libraryHost;
    if (added > 0 && m_hooks.resetSearchBox)
        m_hooks.resetSearchBox();
    done(added);
    deferred.release();
}

void AutomationActions::convertToPdf(const QStringList& paths, Done done)
{
    const ConversionTarget target = m_hooks.activeLibrary ? m_hooks.activeLibrary() : ConversionTarget();
    if (!CConvertToPDFDlg::CheckTarget(target, m_host)) {
        done(0);
        return;
    }
    QStringList absolute;
    // Relative paths are dropped here without any message.
    for (const QString& path : paths) {
        if (QFileInfo(path).isAbsolute())
            absolute << path;
    }
    auto* dialog = new CConvertToPDFDlg(target, ConversionRecords::FromPaths(absolute), m_host, nullptr,
                                        m_hooks.dialogParent ? m_hooks.dialogParent() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // done is called with 0 whatever the dialog's result; WA_DeleteOnClose frees the dialog once
    // it closes.
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int) { done(0); });
    if (m_hooks.presentDialog)
        m_hooks.presentDialog(*dialog);
    else
        dialog->open();
}
