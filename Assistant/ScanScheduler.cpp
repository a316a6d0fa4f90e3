/*
 * Runs the four scan classes: the main thread rebuilds or empties each class's list, and timer
 * ticks hand passes to the task pool. A pass holds its class lock for its whole run, so a reload
 * taking all locks in kLockOrder waits for running passes, while a clear defers to them through
 * m_clearWhenDone. Library-changed reports go out only after the lock is released.
 */
#include "Assistant/ScanScheduler.h"

#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchDatabase.h"
#include "store/schema/LibraryDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <memory>

ScanScheduler::ScanScheduler(WatchDatabase& watch, ScanEnvironment& environment)
    : m_watch(watch), m_environment(environment)
{}

ScanScheduler::~ScanScheduler()
{
    // Set before waiting so running passes leave their loops soon instead of finishing their
    // lists.
    m_environment.pause = true;
    waitForWorkers();
}

bool ScanScheduler::ReloadWatchedFolders()
{
    // Held until return, so no pass reads a list while it is rebuilt.
    std::array<std::unique_ptr<QMutexLocker<QMutex>>, kClassCount> locks;
    for (int scanClass : kLockOrder)
        locks[scanClass] = std::make_unique<QMutexLocker<QMutex>>(&m_classLocks[scanClass]);
    for (auto& list : m_lists)
        list.clear();
    // A clear requested while a pass was between its exchange and its unlock may still be pending;
    // left set, it would empty a rebuilt list.
    for (auto& flag : m_clearWhenDone)
        flag = false;

    QList<WatchedLibrary> libraries;
    QString error;
    if (!m_watch.AllLibraries(libraries, error)) {
        m_environment.failures.report(QStringLiteral("watch"),
                                      QStringLiteral("Watch DB read Error: %1").arg(error));
        // The lists were already emptied, so no folder is scanned until a reload succeeds.
        return false;
    }
    for (const WatchedLibrary& library : std::as_const(libraries)) {
        const QFileInfo file(library.lib);
        if (!file.exists()) {
            // Gone from a folder that is still there: forget it. A missing folder (an unmounted
            // disk) keeps the row for later.
            if (file.dir().exists()) {
                if (!m_watch.RemoveLibrary(library.lib, error))
                    m_environment.failures.report(QStringLiteral("watch"),
                                                  QStringLiteral("Watch DB delete Error: %1").arg(error));
            }
            continue;
        }
        QList<CTWatchedFolder_Entry> entries;
        if (!LoadWatchedFolderEntries(library, entries, m_environment.failures))
            continue;
        for (const CTWatchedFolder_Entry& entry : std::as_const(entries)) {
            // An entry whose frequency lies outside 0 to 3 joins no list.
            if (entry.frequency >= 0 && entry.frequency < kClassCount)
                m_lists[entry.frequency].append(entry);
        }
    }
    m_environment.failures.clear(QStringLiteral("watch"));
    return true;
}

void ScanScheduler::ScanTimerProc(int scanClass)
{
    m_workers.start([this, scanClass] { ScanClassThread(scanClass); });
}

int ScanScheduler::ScanClassThread(int scanClass)
{
    // tryLock, not lock: a tick never queues behind a running pass, so one pool worker per class
    // suffices.
    if (!m_classLocks[scanClass].tryLock())
        return 0; // the previous pass of this class is still running
    QList<CTWatchedFolder_Entry>& list = m_lists[scanClass];
    QStringList changed;
    for (qsizetype i = 0; i < list.size() && !m_environment.pause; ++i) {
        const CTWatchedFolder_Entry entry = list.at(i);
        try {
            if (entry.ScanFolder(m_environment) > 0 && !changed.contains(entry.lib))
                changed.append(entry.lib);
        } catch (...) {
            // Any exception, AssistantFatalError included, is logged once per library key, and the
            // pass goes on with the next folder.
            m_environment.failures.report(entry.lib, QStringLiteral("Scan of %1 failed").arg(entry.path));
        }
    }
    // exchange(false) reads and resets, in one step and before the unlock, a clear requested while
    // this pass ran.
    if (m_clearWhenDone[scanClass].exchange(false))
        list.clear();
    // Freed before the reports, because libraryChanged waits for the main program's answer and
    // would otherwise hold up reloads and clears.
    m_classLocks[scanClass].unlock();
    // One report per library and pass, however many of its folders got files.
    for (const QString& lib : std::as_const(changed)) {
        if (m_environment.libraryChanged)
            m_environment.libraryChanged(lib);
    }
    return 0;
}

void ScanScheduler::ClearWatchedFolderArrays()
{
    for (int scanClass : kLockOrder) {
        if (m_classLocks[scanClass].tryLock()) {
            m_lists[scanClass].clear();
            m_classLocks[scanClass].unlock();
        } else {
            m_clearWhenDone[scanClass] = true;
        }
    }
}

void ScanScheduler::waitForWorkers()
{
    m_workers.waitForDone();
}

int ScanScheduler::entryCount(int scanClass)
{
    // Blocks while a pass of that class runs.
    QMutexLocker lock(&m_classLocks[scanClass]);
    return int(m_lists[scanClass].size());
}
