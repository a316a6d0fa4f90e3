#include "app/FontConfiguration.h"

#include <atomic>

namespace {

std::atomic<void (*)()> g_wait{nullptr};

} // namespace

namespace FontConfiguration {

void adoptLoading(void (*wait)())
{
    g_wait.store(wait);
}

void waitLoaded()
{
    if (void (*wait)() = g_wait.load())
        wait();
}

} // namespace FontConfiguration
