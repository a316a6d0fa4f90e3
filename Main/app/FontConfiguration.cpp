#include "app/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <future>
#include <string_view>

namespace {

std::shared_future<void>& loading()
{
    static std::shared_future<void> future;
    return future;
}

const char* environmentLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return nullptr;
}

// Fontconfig chooses the fonts of a text, and the face of a font collection such as Noto CJK,
// by the first language of the environment: under a Latin locale the window's Han characters
// came out in their Japanese forms. Fontconfig reads the languages once per process, so they
// are read here with FC_LANG set for that moment only: the programs this one starts get the
// environment as it was.
void preferChineseText()
{
    const std::string languages =
        FontConfiguration::preferredLanguages(std::getenv("FC_LANG"), environmentLocale());
    if (languages.empty())
        return;
    ::setenv("FC_LANG", languages.c_str(), 1);
    FcStrSetDestroy(FcGetDefaultLangs());
    ::unsetenv("FC_LANG");
}

} // namespace

namespace FontConfiguration {

std::string preferredLanguages(const char* fcLang, const char* locale)
{
    if (fcLang && *fcLang)
        return {};
    const std::string_view own = locale ? locale : "";
    if (own.starts_with("zh"))
        return {};
    std::string languages = "zh-cn";
    if (!own.empty())
        languages.append(":").append(own);
    return languages;
}

void startLoading()
{
    if (loading().valid())
        return;
    preferChineseText();
    loading() = std::async(std::launch::async, [] { FcInit(); }).share();
}

void waitLoaded()
{
    if (loading().valid())
        loading().wait();
}

} // namespace FontConfiguration
