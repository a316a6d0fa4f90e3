#include "app/FontConfiguration.h"

#include "Platform/threads/JoinableThread.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace {

struct Loading
{
    bool started = false;
    std::atomic<bool> done{false};
    // Ends once the configuration is read.
    JoinableThread thread;
};

Loading& loading()
{
    // Never destroyed: the thread it holds was made with Qt's state, which goes before it would.
    static auto* state = new Loading;
    return *state;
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
    Loading& state = loading();
    if (state.started)
        return;
    state.started = true;
    preferChineseText();
    state.thread = JoinableThread(QStringLiteral("FontConfig"), [&state] {
        FcInit();
        state.done = true;
        state.done.notify_all();
    });
    if (!state.thread.joinable()) {
        FcInit();
        state.done = true;
    }
}

void waitLoaded()
{
    const Loading& state = loading();
    if (state.started)
        state.done.wait(false);
}

} // namespace FontConfiguration
