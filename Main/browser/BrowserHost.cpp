#include "BrowserHost.h"

#include <atomic>

namespace {
std::atomic<IBrowserHost*> g_host{nullptr};
}

IBrowserHost& BrowserHost()
{
    static IBrowserHost fallback;
    IBrowserHost* host = g_host.load();
    return host ? *host : fallback;
}

void SetBrowserHost(IBrowserHost* host)
{
    g_host.store(host);
}
