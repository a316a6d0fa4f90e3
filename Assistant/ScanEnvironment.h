#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class IDocumentPropertyAccess;

// Problems of one library are logged once, not at every 10-second pass; a library that works
// again may be reported anew later.
class FailureLog
{
public:
    // Logs text unless this key was reported and not cleared since. True when it logged.
    bool report(const QString& key, const QString& text);
    void clear(const QString& key);

private:
    QMutex m_mutex;
    QSet<QString> m_reported;
};

// What the scans share with the rest of the assistant, safe from every thread.
struct ScanEnvironment
{
    // Set while scans must not run: tested before each folder, at each finder event and before
    // each file.
    std::atomic_bool pause{true};
    // Tells the main program that files were added to the library (waits for its answer).
    std::function<void(const QString& libraryPath)> libraryChanged;
    FailureLog failures;
    // How the scans read the properties inside the files they add; set by the program before the
    // first scan, not owned. Without it no folder is scanned.
    IDocumentPropertyAccess* properties = nullptr;
    // Told which files a folder scan hands to the intake (new or changed ones), when set.
    std::function<void(const QStringList& paths)> intakeGiven;
};
