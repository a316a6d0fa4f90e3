#pragma once

#include "Platform/bus/AssistantLink.h"
#include "PrivateBus.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A fake main program: the main program's end of the protocol on a connection that owns
// "Tarnwick.Application", recording what the assistant sends.
class FakeMainProgram
{
public:
    FakeMainProgram(PrivateBus& bus, const QString& connectionName);

    bool isReady() const { return m_ready; }
    AssistantLink& link() { return *m_link; }
    // Greets and waits for the open-library answer; false when none came in time.
    bool handOver(int timeoutMs = 10000);

    QStringList openLibraries;
    int openLibraryAnswers = 0;
    QStringList changedLibraries;

private:
    QDBusConnection m_connection{QString()};
    std::unique_ptr<AssistantLink> m_link;
    bool m_ready = false;
};

// The assistant program in a process of its own, with its own data folder and bus.
class AssistantProcess
{
public:
    AssistantProcess(const QString& busAddress, const QString& dataHome,
                     const QString& scanPeriods = QStringLiteral("600000,600000,600000,600000"));
    ~AssistantProcess();

    bool start();
    // Waits until the program owns its bus name.
    bool waitUntilServing(const QDBusConnection& observer, int timeoutMs = 10000);
    bool waitForExit(int timeoutMs = 10000);
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME at folders below folder, for the
// test and every program it starts, and the platform at offscreen.
void UseScratchFolders(const QString& folder);
// Runs the event loop until done() is true; false when ms passed first.
bool WaitUntil(const std::function<bool()>& done, int ms = 30000);
// The libraries the assistant's watch list records as open, read on a connection of the test's
// own (XDG_DATA_HOME must point at the test's folder).
QStringList RecordedOpenLibraries();

// The assistant's data folders below a test's XDG_DATA_HOME.
QString WatchDatabasePath(const QString& dataHome);

// A library made as the main program makes it, in the test's data folder (XDG_DATA_HOME must
// point there), with watched folders added to it.
class TestLibrary
{
public:
    explicit TestLibrary(const QString& path);
    bool isOpen() const;
    const QString& path() const { return m_path; }
    // A watched folder row; returns its id. typeNames limit it to those types (AllFileType off).
    int addWatchedFolder(const QString& folder, int frequency, const QStringList& typeNames = {},
                         const QStringList& tagNames = {}, int useTags = 0);
    int fileCount();
    QList<int> fileIds();
    QString repositoryFolder();
    // Runs one statement; false when it raised.
    bool execute(const QString& sql);
    int queryInt(const QString& sql);

private:
    QString m_path;
    std::unique_ptr<class CLibraryDatabase> m_database;
};

// Writes a file whose modification time lies far enough back to count as finished.
QString WriteSettledFile(const QString& path, const QByteArray& content = QByteArray("content"));
// An SQLite file that is no library.
bool MakeForeignDatabase(const QString& path);
