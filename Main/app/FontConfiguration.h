#pragma once

#include <string>

// The system's font configuration, read on a thread of its own from the very start of the
// program: reading it is most of filling Qt's font database, which the first text of the window
// waits for.
namespace FontConfiguration {

// Before the application object exists and before any other thread runs; once per program.
// Fontconfig is first told that the program's texts are Simplified Chinese.
void startLoading();
// Returns once the configuration is read; at once when its loading was never started.
void waitLoaded();

// The languages fontconfig is to prefer, given the FC_LANG and the locale (the first of LC_ALL,
// LC_CTYPE and LANG that is set) of the environment: Simplified Chinese first, then the
// locale's. Empty when fontconfig's own choice stands: FC_LANG set by the user, or a Chinese
// locale.
std::string preferredLanguages(const char* fcLang, const char* locale);

} // namespace FontConfiguration
