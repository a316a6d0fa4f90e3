#pragma once

#include "browser/panes/BrowserPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/TagsPanel.h"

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
