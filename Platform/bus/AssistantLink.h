#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BusEndpoint;

// The main program's end of the assistant protocol. greet() once when the main window is
// created; the assistant answers with its address, the link asks it at once for the
// libraries that were open and hands them over through openLibrariesReceived. Nothing here
// waits on the assistant: every record is sent without waiting for an answer, in order.
// Lives on the user-interface thread.
class AssistantLink : public QObject
{
    Q_OBJECT
public:
    // Decides the answer to COPYDATA_LIBRARY_CHANGED: 0 when no child window is active,
    // else 1 (after reloading the active library's view when its path is this one).
    using LibraryChangedHandler = std::function<int(const QString& libraryPath)>;

    explicit AssistantLink(const QDBusConnection& connection, QObject* parent = nullptr);
    ~AssistantLink() override;

    // Serves the assistant's records; false when the bus refuses.
    bool start();

    // TARNWICK_ASSISTANT_INIT with this program's address.
    void greet();
    void broadcastStop();
    void broadcastStart();
    void broadcastRefreshFile(int idFile);

    // COPYDATA_SET_LIBRARY_STATE (mode 1 repository, 0 direct; state 1 opened, 0 closed) with
    // the whole path. False when no assistant answered the greeting yet: the report goes nowhere.
    bool notifyLibraryState(const QString& libraryPath, int mode, int state);

    // The assistant's unique name from its last answer; empty before.
    QString assistantAddress() const { return m_assistantAddress; }

    // Without a handler COPYDATA_LIBRARY_CHANGED only emits libraryChanged and answers 1.
    void setLibraryChangedHandler(LibraryChangedHandler handler);

Q_SIGNALS:
    void assistantFound(const QString& assistantAddress);
    // The libraries to open, in the assistant's order, at most kMaxOpenLibraries.
    void openLibrariesReceived(const QStringList& libraryPaths);
    void libraryChanged(const QString& libraryPath);
    // The assistant answered a library state with an error: the state is not recorded.
    void libraryStateFailed(const QString& error);

private Q_SLOTS:
    void onLibraryStateStored();
    void onLibraryStateFailed(const QDBusError& error);

private:
    QDBusConnection m_connection;
    std::unique_ptr<BusEndpoint> m_endpoint;
    QString m_assistantAddress;
    LibraryChangedHandler m_libraryChangedHandler;
};
