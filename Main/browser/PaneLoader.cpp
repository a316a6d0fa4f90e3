#include "PaneLoader.h"

#include "store/schema/LibraryDatabase.h"

#include <QThread>

CPaneLoader::Connection::~Connection() = default;

CLibraryDatabase* CPaneLoader::Connection::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_database && !m_failed) {
        auto database = std::make_unique<CLibraryDatabase>();
        if (database->OpenReader(m_path))
            m_database = std::move(database);
        else
            m_failed = true;
    }
    return m_database.get();
}

void CPaneLoader::Connection::interrupt()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_database)
        m_database->db().interrupt();
}

CPaneLoader::CPaneLoader(const QString& libraryPath, QObject* parent)
    : QObject(parent), m_connection(std::make_shared<Connection>(libraryPath))
{
    // One thread: the jobs of one pane run in order on one connection.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    // The counts wait for the window's own work: on a busy machine the list's first screen and its
    // scrolling would otherwise share the program's processors with them.
    m_pool.setThreadPriority(QThread::IdlePriority);
}

CPaneLoader::~CPaneLoader()
{
    cancelCurrent();
    m_pool.clear();
    m_connection->interrupt();
    m_pool.waitForDone();
}

void CPaneLoader::cancelCurrent()
{
    if (!m_current)
        return;
    m_current->cancel();
    m_current = nullptr;
}
