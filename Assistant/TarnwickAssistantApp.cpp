#include "Assistant/TarnwickAssistantApp.h"

#include "Assistant/AssistantDataFolder.h"
#include "Assistant/AssistantLogging.h"
#include "Assistant/ScanScheduler.h"
#include "Platform/bus/BusNames.h"
#include "store/dbfiles/ProtectedFiles.h"
#include "store/host/StoreHost.h"

#include <QCoreApplication>
#include <QDebug>

ScanPeriods ScanPeriods::FromText(const QString& text)
{
    ScanPeriods periods;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != int(periods.ms.size()))
        return periods;
    std::array<int, 4> ms{};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        ms[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok || ms[i] <= 0)
            return periods;
    }
    periods.ms = ms;
    return periods;
}

CTarnwickAssistantApp::CTarnwickAssistantApp(const QDBusConnection& connection, ScanPeriods periods,
                                             QObject* parent)
    : QObject(parent), m_connection(connection), m_periods(periods), m_service(connection)
{
    m_environment.libraryChanged = [this](const QString& libraryPath) {
        m_service.sendLibraryChanged(libraryPath);
    };
}

CTarnwickAssistantApp::~CTarnwickAssistantApp()
{
    ExitInstance();
}

bool CTarnwickAssistantApp::InitInstance()
{
    m_exitCode = 0;
    const QString dataFolder = StandardDataFolder();
    if (dataFolder.isEmpty())
        return false;
    // A second assistant ends here, silently, before it touches the watch database.
    m_instanceLock = std::make_unique<QLockFile>(dataFolder + kMutexName + QStringLiteral(".lock"));
    m_instanceLock->setStaleLockTime(0); // held for the whole run; only a dead owner frees it
    if (!m_instanceLock->tryLock(0)) {
        m_instanceLock.reset();
        return false;
    }
    // Listening first: once the name is seen on the bus, the greeting is heard.
    m_hadBus = m_connection.isConnected();
    if (m_hadBus && (!m_service.start() || !m_service.claimName()))
        return false;

    const QString watchFolder = AssistantWatchFolder();
    if (watchFolder.isEmpty())
        return false;
    if (!m_watch.OpenWatchDatabase(watchFolder + kWatchDatabaseFileName)) {
        qCCritical(lcAssistant).noquote() << "Error occured while initializing application1222";
        m_exitCode = 1;
        return false;
    }

    m_scheduler = std::make_unique<ScanScheduler>(m_watch, m_environment);
    connect(&m_service, &AssistantService::initReceived, this,
            [] { qCDebug(lcAssistant) << "received TARNWICK_ASSISTANT_INIT; sent TARNWICK_ASSISTANT_HWND"; });
    connect(&m_service, &AssistantService::stopReceived, this, &CTarnwickAssistantApp::onStop);
    connect(&m_service, &AssistantService::startReceived, this, &CTarnwickAssistantApp::onStart);
    m_service.setLibraryStateHandler(
        [this](const AssistantRecord& record, QString& error) { return storeLibraryState(record, error); });
    connect(&m_service, &AssistantService::copyDataReceived, this,
            &CTarnwickAssistantApp::OnAssistantCopyData);
    return true;
}

int CTarnwickAssistantApp::RunAssistantLoop()
{
    m_environment.pause = true;
    // Created in this order: class 1, 2, 3, then 0.
    for (int scanClass : ScanScheduler::kLockOrder) {
        QTimer& timer = m_timers[scanClass];
        timer.setInterval(m_periods.ms[scanClass]);
        connect(&timer, &QTimer::timeout, this, [this, scanClass] { m_scheduler->ScanTimerProc(scanClass); });
        timer.start();
    }
    // The own START, handled in turn like one from the main program.
    QMetaObject::invokeMethod(this, &CTarnwickAssistantApp::onStart, Qt::QueuedConnection);
    if (m_hadBus) {
        m_service.broadcastStart();
        m_busWatch.setInterval(1000);
        connect(&m_busWatch, &QTimer::timeout, this, &CTarnwickAssistantApp::checkBus);
        m_busWatch.start();
    }
    return 0;
}

void CTarnwickAssistantApp::ExitInstance()
{
    for (QTimer& timer : m_timers)
        timer.stop();
    m_busWatch.stop();
    m_environment.pause = true;
    if (m_scheduler) {
        m_scheduler->waitForWorkers();
        m_scheduler->ClearWatchedFolderArrays();
    }
}

void CTarnwickAssistantApp::checkBus()
{
    // The session has ended: nobody is left to report to.
    if (m_hadBus && !m_connection.isConnected())
        QCoreApplication::quit();
}

void CTarnwickAssistantApp::onStart()
{
    // Running passes end after their current file, so the reload gets the class locks soon;
    // the pause is lifted before the first passes start, so they do run.
    m_environment.pause = true;
    m_scheduler->ReloadWatchedFolders();
    m_environment.pause = false;
    for (int scanClass = 0; scanClass < ScanScheduler::kClassCount; ++scanClass)
        m_scheduler->ScanTimerProc(scanClass);
    Q_EMIT startHandled();
}

void CTarnwickAssistantApp::onStop()
{
    m_environment.pause = true;
    m_scheduler->ClearWatchedFolderArrays();
}

bool CTarnwickAssistantApp::storeLibraryState(const AssistantRecord& record, QString& error)
{
    // The assistant goes on without this row; the caller gets the error, and the next report of
    // the library retries it.
    if (m_watch.SetLibraryState(record.path, record.mode, record.state, error))
        return true;
    qCWarning(lcAssistant).noquote() << "Watch DB set Error" << record.path << error;
    return false;
}

void CTarnwickAssistantApp::OnAssistantCopyData(quint32 code, const AssistantRecord& record)
{
    if (code == TarnwickBus::COPYDATA_SET_LIBRARY_STATE) {
        QString error;
        storeLibraryState(record, error);
    } else if (code == TarnwickBus::COPYDATA_QUERY_OPEN_LIBRARIES) {
        QStringList paths;
        QString error;
        if (m_watch.OpenLibraries(paths, error))
            m_service.sendOpenLibraries(paths);
        else
            qCWarning(lcAssistant).noquote() << "Watch DB query Error" << error;
    }
}
