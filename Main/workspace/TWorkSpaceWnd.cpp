/*
 * Runs a QObject timer that calls the workspace's tick every interval. Restart replaces the timer,
 * and the destructor kills it.
 */
#include "workspace/TWorkSpaceWnd.h"

#include "workspace/Workspace.h"

#include <QTimerEvent>

CTWorkSpaceWnd::CTWorkSpaceWnd(CWorkspace& workspace, int intervalMs)
    : m_workspace(&workspace), m_intervalMs(intervalMs)
{
    Restart();
}

CTWorkSpaceWnd::~CTWorkSpaceWnd()
{
    if (m_timerId)
        killTimer(m_timerId);
}

void CTWorkSpaceWnd::Restart()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(m_intervalMs);
}

void CTWorkSpaceWnd::timerEvent(QTimerEvent* event)
{
    // Only the current timer's id ticks the workspace; any other timer event is ignored.
    if (event->timerId() == m_timerId)
        m_workspace->OnTimerTick();
}
