#pragma once

#include <QString>

class IStoreHost;

// Where the workspace tells the user about copies that still wait to be restored. Called on the
// user-interface thread only.
class IWorkspaceNotifier
{
public:
    virtual ~IWorkspaceNotifier() = default;
    virtual void notify(const QString& title, const QString& text) = 0;
};

// The desktop's notification service (org.freedesktop.Notifications on the session bus), while the
// host's option "ShowIconInSystemTray" is 1; nothing happens where there is no such service.
class DesktopNotifier : public IWorkspaceNotifier
{
public:
    // The host is not owned.
    explicit DesktopNotifier(IStoreHost& host) : m_host(host) {}
    void notify(const QString& title, const QString& text) override;

private:
    IStoreHost& m_host;
};
