#pragma once

#include <QObject>

class CWorkspace;

// The workspace's timer: while it exists it ticks its workspace every interval, on the thread
// it was made on. The workspace makes it when the monitor starts and deletes it when it stops.
class CTWorkSpaceWnd : public QObject
{
public:
    CTWorkSpaceWnd(CWorkspace& workspace, int intervalMs);
    ~CTWorkSpaceWnd() override;

    bool IsTicking() const { return m_timerId != 0; }
    // Starts the interval again (the monitor was started again).
    void Restart();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CWorkspace* m_workspace;
    int m_intervalMs;
    int m_timerId = 0;
};
