/*
 * Holds a pane's worker pool and the single read connection it shares with every queued job,
 * opened lazily.
 */
#include "browser/panes/PaneLoader.h"

#include "store/schema/LibraryDatabase.h"

PaneLoader::Connection::Connection(QString path) : m_path(std::move(path)) {}

PaneLoader::Connection::~Connection() = default;

CLibraryDatabase* PaneLoader::Connection::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A failed open is remembered, so later jobs get null and skip their work instead of retrying.
    if (!m_database && !m_failed) {
        auto database = std::make_unique<CLibraryDatabase>();
        if (database->OpenReader(m_path))
            m_database = std::move(database);
        else
            m_failed = true;
    }
    return m_database.get();
}

void PaneLoader::Connection::interrupt()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_database)
        m_database->Interrupt();
}

PaneLoader::PaneLoader(const QString& libraryPath, QObject* parent)
    : QObject(parent), m_connection(std::make_shared<Connection>(libraryPath))
{}

PaneLoader::~PaneLoader()
{
    // The order matters: drop the current job's results, discard queued jobs, stop the running
    // statement, then wait for it.
    cancelCurrent();
    m_pool.clear();
    m_connection->interrupt();
    m_pool.waitForDone();
}

void PaneLoader::cancelCurrent()
{
    if (!m_current)
        return;
    m_current->cancel();
    m_current = nullptr;
}
