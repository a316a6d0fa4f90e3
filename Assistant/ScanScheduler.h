#pragma once

#include "Assistant/WatchedFolderEntry.h"
#include "Platform/threads/TaskPool.h"

#include <QList>
#include <QMutex>

#include <array>
#include <atomic>

class WatchDatabase;
struct ScanEnvironment;

// The four scan classes of the watched folders (Frequency 0 to 3): their lists, their locks and
// their worker passes. At most one pass per class runs at a time; passes of different classes
// run in parallel. The lists change on the main thread only, under all four locks.
class ScanScheduler
{
public:
    static constexpr int kClassCount = 4;
    // The locks are created and always taken in this order.
    static constexpr std::array<int, kClassCount> kLockOrder{1, 2, 3, 0};

    ScanScheduler(WatchDatabase& watch, ScanEnvironment& environment);
    ~ScanScheduler();

    // Rebuilds the four lists from the recorded libraries (rows of vanished library files are
    // dropped). Run with the pause flag set: running passes then end after their current file,
    // so the locks come free soon. Starts no pass. True unless the watch database failed.
    bool ReloadWatchedFolders();
    // The tick of a class's timer: a worker runs one pass unless the class is busy.
    void ScanTimerProc(int scanClass);
    // Empties the four lists, each under its lock; a class whose pass is running is emptied by
    // that pass when it ends, so the caller never waits for it.
    void ClearWatchedFolderArrays();
    // Waits until every worker has ended (at exit).
    void waitForWorkers();

    int entryCount(int scanClass);

private:
    // One pass over a class's list; returns 0.
    int ScanClassThread(int scanClass);

    WatchDatabase& m_watch;
    ScanEnvironment& m_environment;
    std::array<QMutex, kClassCount> m_classLocks;
    std::array<QList<CTWatchedFolder_Entry>, kClassCount> m_lists;
    std::array<std::atomic_bool, kClassCount> m_clearWhenDone{};
    // One worker per class at most, and all four at once.
    TaskPool m_workers{kClassCount};
};
