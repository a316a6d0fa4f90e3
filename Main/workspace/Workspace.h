#pragma once

#include "workspace/WorkspaceScan.h"

#include "Platform/threads/JoinableThread.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CTWorkSpaceWnd;
class IStoreHost;
class IWorkspaceNotifier;
struct LibraryContext;

// The workspace of one repository-mode library: files are checked out as working copies into the
// workspace folder, a scan every 3000 ms on a thread of its own finds changed copies, and changed
// copies go back into the repository or are released when the user says so. A copy is named
// after the repository file (its name starts with the file id and "_"), or, when another file
// has that name, after it with " (2)" and on; only a file whose stamp names this library and this
// row is its copy, so the other files of the folder are never opened, read in or removed. Lives on
// the user-interface thread; the scan only reads the folder and hands its findings back queued.
class CWorkspace : public QObject
{
    Q_OBJECT
public:
    static constexpr int kScanIntervalMs = 3000;

    // host answers the questions and shows the messages; notifier tells about copies waiting to be
    // restored (the desktop's service when null). Neither is owned.
    explicit CWorkspace(IStoreHost& host, IWorkspaceNotifier* notifier = nullptr, QObject* parent = nullptr);
    ~CWorkspace() override;

    void SetContext(LibraryContext* context);
    LibraryContext* Context() const { return m_context; }
    // Opens a checked-out copy for the user (a PDF inside the program, others in their program).
    void SetFileOpener(std::function<void(const QString& copyPath)> opener) { m_opener = std::move(opener); }

    bool StartWorkspaceMonitor(const QString& folder);
    // Waits for a running scan to end.
    void StopWorkspaceMonitor();
    const QString& Folder() const { return m_folder; }
    // Takes a new folder (the library settings changed it); a running scan ends first.
    void SetFolder(const QString& folder);

    // The name a copy is first given (the repository file's name, starting with the id) and the
    // workspace folder.
    bool GetWorkspaceFilePaths(int idFile, QString& name, QString& folder);
    // The checked-out copy's full path; empty when the row has none.
    QString CopyPath(int idFile);
    // Whom this library's copy of the row is stamped for; idFile 0 when the row cannot be loaded.
    CopyOwner OwnerOf(int idFile);
    bool IsInWorkspace(int idFile);
    // The ids the workspace folder's files are named for, read from the names alone in one read of
    // the folder: every row with a copy of this library's is among them.
    QSet<int> NamedIds() const;
    // 0 nothing to do; 1 the changed copy went back into the repository; 2 the copy holds changes
    // that are not in the repository.
    int GetWorkspaceState(int idFile);
    bool CheckOutToWorkspace(int idFile, bool ask);
    // True when the copy is gone afterwards. A changed copy is never removed without the user's
    // answer, whatever the workspace type.
    bool ConfirmWorkspaceRelease(int idFile);
    bool RestoreToRepository(int idFile);
    bool RemoveFromWorkspace(int idFile);
    // Only for a copy of this library's.
    bool WriteWorkspaceStamp(const QString& copyPath);

    QList<int> ChangedIds() const;
    bool IsScanning() const { return m_scanThread.joinable(); }
    // The timer's tick: starts a scan unless one runs.
    void OnTimerTick();
    // The timer of a started monitor; null while it is stopped.
    const CTWorkSpaceWnd* TimerWindow() const { return m_timerWindow.get(); }
    // Tests: called on the scan thread with each file name before it is looked at.
    void SetScanEntryHook(std::function<void(const QString&)> hook) { m_scanEntryHook = std::move(hook); }

Q_SIGNALS:
    // A copy was checked out, restored or removed (the bus's "refresh file" broadcast).
    void fileRefreshed(int idFile);
    // A scan's findings were taken over on the user-interface thread.
    void scanApplied();
    // From the scan thread, queued to this object.
    void scanCompleted(quint64 generation, const WorkspaceScanResult& result);

private:
    // The first of a row's copy names holding its checked-out copy; empty when there is none.
    QString findCopy(const CopyOwner& owner, CopyChange* change = nullptr);
    // The first copy name that neither a file nor a stamp of another's holds.
    QString freeCopyPath(const CopyOwner& owner);
    int workspaceState(int idFile, bool report);
    bool restore(int idFile, bool report);
    void applyScan(quint64 generation, const WorkspaceScanResult& result);
    void finishScanThread();
    void report(bool enabled, const QString& text);
    // ChangedIds: true when the id was not there yet.
    bool rememberChanged(int idFile);
    void forgetChanged(int idFile);
    IStoreHost& host() const { return m_host; }

    IStoreHost& m_host;
    IWorkspaceNotifier* m_notifier;
    std::unique_ptr<IWorkspaceNotifier> m_ownNotifier;
    LibraryContext* m_context = nullptr;
    LibraryIdentity m_library;
    std::function<void(const QString&)> m_opener;
    std::function<void(const QString&)> m_scanEntryHook;
    QString m_folder;
    std::unique_ptr<CTWorkSpaceWnd> m_timerWindow;

    // A plain thread: it needs no event loop, and its join orders its writes before what follows.
    JoinableThread m_scanThread;
    std::atomic_bool m_scanDone = false;
    std::atomic_bool m_stopRequested = false;
    // Results of a scan started before the last stop are dropped.
    quint64 m_generation = 0;

    // Shared with the scan thread; every read and change takes the lock, and nothing that may
    // show a window runs while it is held.
    mutable QMutex m_lock;
    QList<int> m_changedIds;
    bool m_unsavedFiles = false;
};
