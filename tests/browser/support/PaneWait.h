#pragma once

#include "browser/BrowserPanel.h"
#include "browser/LibraryPanes.h"
#include "browser/TagsPanel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// The panes read on a worker: spins the event loop until neither pane is reading, also the
// reloads their results start. False when that takes longer than the time-out.
inline bool WaitForPanes(const LibraryPanes* panes, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (panes->Browser()->Loading() || panes->Tags()->Loading()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
