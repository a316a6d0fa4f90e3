#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class BusEndpoint;

// One record that the main program sent to the assistant, as typed values.
struct AssistantRecord
{
    qint32 mode = 0;  // COPYDATA_SET_LIBRARY_STATE: 1 repository mode, 0 direct
    qint32 state = 0; // COPYDATA_SET_LIBRARY_STATE: 1 opened, 0 closed
    QString path;     // COPYDATA_SET_LIBRARY_STATE: the library file
};

// The assistant's end of the protocol. It listens to the broadcast messages of the main
// program, answers the greeting with the assistant's address, hands the main program's
// records to the assistant (copyDataReceived) and sends the assistant's records back.
// Everything but sendLibraryChanged and mainAddress runs on the thread that owns it.
class AssistantService : public QObject
{
    Q_OBJECT
public:
    explicit AssistantService(const QDBusConnection& connection, QObject* parent = nullptr);
    ~AssistantService() override;

    // Takes the well-known name "Tarnwick.Assistant" without queueing; false when another
    // assistant holds it (or the bus is gone).
    bool claimName();
    // Serves the records and listens to the broadcasts; false when the bus refuses.
    bool start();

    // The main program's unique name, learnt from its last greeting; empty before.
    // Safe from any thread.
    QString mainAddress() const;

    // Stores a COPYDATA_SET_LIBRARY_STATE record; false with the reason when it could not, which
    // the caller gets as an error reply. Without one the record goes to copyDataReceived.
    using LibraryStateHandler = std::function<bool(const AssistantRecord& record, QString& error)>;
    void setLibraryStateHandler(LibraryStateHandler handler) { m_libraryStateHandler = std::move(handler); }

    // Answer to COPYDATA_QUERY_OPEN_LIBRARIES; does not wait.
    void sendOpenLibraries(const QStringList& paths);
    // Tells the main program that files were added to this library. From a worker thread it
    // waits for the main program's answer (at most kWorkerCallTimeoutMs); from the owning
    // thread it does not wait. False when no main program is known or the call failed.
    bool sendLibraryChanged(const QString& libraryPath);
    // The assistant's own START broadcast at its start.
    void broadcastStart();

    const QDBusConnection& connection() const { return m_connection; }

Q_SIGNALS:
    // The main program greeted; its address is kept and the answer is already sent.
    void initReceived(const QString& mainAddress);
    void stopReceived();
    void startReceived();
    void refreshFileReceived(int idFile);
    // COPYDATA_SET_LIBRARY_STATE or COPYDATA_QUERY_OPEN_LIBRARIES from the main program.
    void copyDataReceived(quint32 code, const AssistantRecord& record);

private Q_SLOTS:
    void onBroadcast(const QDBusMessage& message);

private:
    void setMainAddress(const QString& address);

    QDBusConnection m_connection;
    std::unique_ptr<BusEndpoint> m_endpoint;
    std::atomic<std::shared_ptr<const QString>> m_mainAddress;
    bool m_listening = false;
    LibraryStateHandler m_libraryStateHandler;
};
