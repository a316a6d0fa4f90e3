#pragma once

#include "workspace/WorkspaceStamp.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The file id a workspace file name starts with: the decimal number before its first "_";
// 0 when the name holds no "_" or does not start with a number.
int WorkspaceFileId(const QString& fileName);

// What one pass over the workspace folder found. Copies written less than kSettleMs ago, or
// changing while they were looked at, are in none of the lists: the next pass takes them.
struct WorkspaceScanResult
{
    // Ids of copies whose last-write time differs from their stamp, each once, in folder order.
    QList<int> changedIds;
    // Ids of files whose stamp was written before stamps named their owner: the workspace decides
    // on the user-interface thread whether they are its copies.
    QList<int> legacyIds;
    // The pass ended early because a stop was asked for.
    bool stopped = false;
    // Set by the workspace: copies were newly found waiting to be restored.
    bool unsavedFiles = false;
};
Q_DECLARE_METATYPE(WorkspaceScanResult)

inline constexpr qint64 kSettleMs = 2000;

// Reads the folder (ending with "/") and the stamps only: no database, no dialog, so it runs on
// the scan thread. Only the copies stamped for library count. stopRequested is read between files;
// onEntry (tests) sees each file name first.
WorkspaceScanResult ScanWorkspaceFolder(const QString& folder, const LibraryIdentity& library,
                                        const std::atomic_bool& stopRequested,
                                        const std::function<void(const QString&)>& onEntry = {});
