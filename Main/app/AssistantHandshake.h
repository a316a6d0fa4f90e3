#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class AssistantLink;
class CMainFrame;
class LibraryWindows;
class QDBusServiceWatcher;

// The main program's side of the assistant protocol: it greets the assistant when the main frame
// exists and again whenever the assistant's name appears on the bus later (a late or restarted
// assistant), reports every library the registry opens or closes, opens the libraries the
// assistant lists and reloads the active library when the assistant changed it.
class AssistantHandshake : public QObject
{
    Q_OBJECT
public:
    explicit AssistantHandshake(LibraryWindows& windows, QObject* parent = nullptr);
    ~AssistantHandshake() override;

    // The bus link to the assistant; null before the frame exists or without a session bus.
    AssistantLink* link() const { return m_link.get(); }

    // At the end of the frame's creation: serve the assistant's records and greet it.
    void OnCreate(CMainFrame* frame);
    // The greeting received back: no effect.
    int OnAssistantInit();
    // The assistant's records, by their code.
    int OnAssistantHwnd(const QString& assistantAddress);
    // Opens the listed libraries in order (at most 256); a listed file that is gone or is not a
    // library is skipped and reported closed, so that it is not listed again. Those that do not
    // open (or open read-only) are named in one message, each with its reason.
    int OnOpenLibraries(const QStringList& paths);
    // 0 without an active child window; else 1, after reloading the active library when it is
    // this one.
    int OnLibraryChanged(const QString& path);

    // Reports a library's state; false when no assistant answered the greeting yet.
    bool notifyLibraryState(const QString& path, int mode, int state);

Q_SIGNALS:
    void librariesOpened(const QStringList& paths);
    // The listed libraries reported closed because they are gone or are no libraries.
    void librariesForgotten(const QStringList& paths);

private:
    LibraryWindows& m_windows;
    std::unique_ptr<AssistantLink> m_link;
    QDBusServiceWatcher* m_watcher = nullptr;
};

// Lets the assistant's records reach the frame. Nothing stands in the way on the session bus;
// kept for the frame's creation order.
void AllowCopyDataMessages(CMainFrame* frame);
