#pragma once

#include "Assistant/ScanEnvironment.h"
#include "Assistant/WatchDatabase.h"
#include "Platform/bus/AssistantService.h"

#include <QDBusConnection>
#include <QLockFile>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

class ScanScheduler;

// The periods of the four scan classes (Frequency 0 to 3), in milliseconds.
struct ScanPeriods
{
    std::array<int, 4> ms{10000, 600000, 3663000, 86580000};
    // "a,b,c,d" overrides them (tests run with short periods); anything else keeps the defaults.
    static ScanPeriods FromText(const QString& text);
};

// The assistant program: a single background instance without a window that keeps the list of
// open libraries, answers the main program's records and scans the watched folders of the
// recorded libraries at their four intervals.
class CTarnwickAssistantApp : public QObject
{
    Q_OBJECT
public:
    // The single-instance lock is named after this GUID.
    static inline const QString kMutexName = QStringLiteral("{3ba81000-7fe0-4e2d-9585-ce61f444399f-pellam}");

    CTarnwickAssistantApp(const QDBusConnection& connection, ScanPeriods periods = {},
                          QObject* parent = nullptr);
    ~CTarnwickAssistantApp() override;

    // Start-up up to the loop. False when the program is to end at once: a second instance, no
    // data folder, or a watch database that does not open (exitCode tells which).
    bool InitInstance();
    int exitCode() const { return m_exitCode; }
    // The four timers and the own START; the caller then runs the event loop, which ends on
    // quit() or when the session bus goes away. Returns 0.
    int RunAssistantLoop();
    // Ends the loop: timers stop, running passes are asked to end and the lists are emptied.
    void ExitInstance();

    // The main program's records (COPYDATA_SET_LIBRARY_STATE, COPYDATA_QUERY_OPEN_LIBRARIES).
    void OnAssistantCopyData(quint32 code, const AssistantRecord& record);
    // Records the main program's report in the watch database; false with the reason.
    bool storeLibraryState(const AssistantRecord& record, QString& error);

    ScanEnvironment& environment() { return m_environment; }
    ScanScheduler& scheduler() { return *m_scheduler; }
    AssistantService& service() { return m_service; }

Q_SIGNALS:
    // After each START was handled (the reload ran and the first passes were started).
    void startHandled();

private:
    void onStart();
    void onStop();
    void checkBus();

    QDBusConnection m_connection;
    ScanPeriods m_periods;
    AssistantService m_service;
    WatchDatabase m_watch;
    ScanEnvironment m_environment;
    std::unique_ptr<ScanScheduler> m_scheduler;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::array<QTimer, 4> m_timers;
    QTimer m_busWatch;
    bool m_hadBus = false;
    int m_exitCode = 0;
};
