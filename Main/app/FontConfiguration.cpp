#include "app/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <future>

namespace {

std::shared_future<void>& loading()
{
    static std::shared_future<void> future;
    return future;
}

} // namespace

namespace FontConfiguration {

void startLoading()
{
    if (!loading().valid())
        loading() = std::async(std::launch::async, [] { FcInit(); }).share();
}

void waitLoaded()
{
    if (loading().valid())
        loading().wait();
}

} // namespace FontConfiguration
