#pragma once

#include "browser/panes/BrowserPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/TagsPanel.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// The panes read on a worker: runs the event loop until neither pane is reading, also the
// reloads their results start. False when that takes longer than the time-out.
inline bool WaitForPanes(const LibraryPanes* panes, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (panes->Browser()->Loading() || panes->Tags()->Loading()) {
        if (deadline.hasExpired())
            return false;
        // Each pane says when its reading ended; the loop then looks again.
        QEventLoop loop;
        QObject::connect(panes->Browser(), &CBrowserPanel::loaded, &loop, &QEventLoop::quit);
        QObject::connect(panes->Tags(), &CTagsPanel::loaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(int(deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
