#include "app/TerminationWatch.h"

#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a descriptor; the notifier reads it on the event loop.
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

constexpr int kBusCheckMs = 1000;

} // namespace

TerminationWatch::TerminationWatch(std::function<void()> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
    if (g_signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        g_signalPipe[0] = g_signalPipe[1] = -1;
    if (g_signalPipe[0] >= 0) {
        struct sigaction action
        {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(SIGTERM, &action, nullptr) == 0) {
            m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
            connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
                char buffer[16];
                while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
                }
                fire();
            });
        }
    }
    // Qt tells no one when the bus connection drops, so it is looked at once a second. The first
    // look waits for the event loop: until then the start makes the connection on a thread of its
    // own, and asking for it here would hold up the start until it is made.
    QTimer::singleShot(0, this, [this] {
        if (!QDBusConnection::sessionBus().isConnected())
            return;
        m_busCheck = std::make_unique<QTimer>();
        connect(m_busCheck.get(), &QTimer::timeout, this, [this] {
            if (!QDBusConnection::sessionBus().isConnected())
                fire();
        });
        m_busCheck->start(kBusCheckMs);
    });
}

TerminationWatch::~TerminationWatch()
{
    if (m_notifier)
        ::signal(SIGTERM, SIG_DFL);
}

void TerminationWatch::fire()
{
    if (m_fired)
        return;
    m_fired = true;
    if (m_busCheck)
        m_busCheck->stop();
    if (m_handler)
        m_handler();
}
