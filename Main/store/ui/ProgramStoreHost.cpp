/*
 * Keeps the installed host in an atomic pointer; without one, StoreHost answers a single static
 * DefaultStoreHost.
 */
#include "store/ui/ProgramStoreHost.h"

#include <atomic>

namespace {

std::atomic<IStoreHost*> g_host{nullptr};

} // namespace

IStoreHost& StoreHost()
{
    static DefaultStoreHost fallback;
    IStoreHost* host = g_host.load();
    return host ? *host : fallback;
}

void SetStoreHost(IStoreHost* host)
{
    g_host.store(host);
}
