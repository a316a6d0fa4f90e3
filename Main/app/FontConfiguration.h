#pragma once

// The system's font configuration, read on a thread of its own from the very start of the
// program: reading it is most of filling Qt's font database, which the first text of the window
// waits for.
namespace FontConfiguration {

// Before the application object exists; once per program.
void startLoading();
// Returns once the configuration is read; at once when its loading was never started.
void waitLoaded();

} // namespace FontConfiguration
