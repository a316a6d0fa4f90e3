#include "browser/panes/PaneLoader.h"

#include "store/schema/LibraryDatabase.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

PaneLoader::Connection::Connection(QString path) : m_path(std::move(path)) {}

PaneLoader::Connection::~Connection() = default;

CLibraryDatabase* PaneLoader::Connection::open()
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

void PaneLoader::Connection::interrupt()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_database)
        m_database->Interrupt();
}

PaneLoader::PaneLoader(const QString& libraryPath, QObject* parent)
    : QObject(parent), m_connection(std::make_shared<Connection>(libraryPath))
{
    // One thread: the jobs of one pane run in order on one connection.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

void PaneLoader::LowerWorkerPriority()
{
    // The counts yield to the window's own work, but only a little: the idle class (Qt's
    // IdlePriority) would leave them waiting behind every other process on a busy machine, and Qt's
    // other priorities change nothing under the normal policy. A nice value holds for one thread.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    constexpr int kBelowWindow = 1;
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, current + kBelowWindow);
}

PaneLoader::~PaneLoader()
{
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
