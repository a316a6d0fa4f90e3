/*
 * Holds the installed host in an atomic pointer; BrowserHost falls back to a static default while
 * none is set, so callers always get a host.
 */
#include "BrowserHost.h"

#include "LibraryView.h"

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

void RefreshActiveLibraryView()
{
    if (CLibraryView* view = BrowserHost().activeLibraryView())
        view->RefreshLibraryView();
}
