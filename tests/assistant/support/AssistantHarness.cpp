/*
 * Supports the assistant tests with a fake main program on a private bus, a runner that starts the
 * assistant as a child process, environment helpers, and libraries built with the program's own
 * table classes. FakeMainProgram owns the application service name and records the open-library
 * answers and library-changed notices the assistant sends. handOver greets and then waits for the
 * next answer. AssistantProcess passes its bus address, data home and scan periods through the
 * environment. TestLibrary and WriteSettledFile prepare the libraries and finished files the scans
 * work on.
 */
#include "AssistantHarness.h"

#include "Assistant/AssistantDataFolder.h"
#include "Assistant/WatchDatabase.h"
#include "Platform/bus/BusNames.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

FakeMainProgram::FakeMainProgram(PrivateBus& bus, const QString& connectionName)
{
    m_connection = bus.connect(connectionName);
    // Without a connection or the service name, m_link stays null and isReady reports false.
    // handOver and link() need a ready object.
    if (!m_connection.isConnected() || !PrivateBus::own(m_connection, TarnwickBus::kApplicationService))
        return;
    m_link = std::make_unique<AssistantLink>(m_connection);
    // Each answer replaces the stored list and raises the counter that handOver waits on.
    QObject::connect(m_link.get(), &AssistantLink::openLibrariesReceived, [this](const QStringList& paths) {
        openLibraries = paths;
        ++openLibraryAnswers;
    });
    m_link->setLibraryChangedHandler([this](const QString& path) {
        changedLibraries.append(path);
        // Each notice is recorded, and 1 is the handler's reply.
        return 1;
    });
    m_ready = m_link->start();
}

bool FakeMainProgram::handOver(int timeoutMs)
{
    // Comparing with the count taken before greeting means only a new answer ends the wait.
    const int before = openLibraryAnswers;
    m_link->greet();
    return WaitFor([&] { return openLibraryAnswers > before; }, timeoutMs);
}

AssistantProcess::AssistantProcess(const QString& busAddress, const QString& dataHome,
                                   const QString& scanPeriods)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("PELLAM_ASSISTANT_SCAN_PERIODS"), scanPeriods);
    m_process.setProcessEnvironment(env);
    m_process.setProgram(QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentAssistant"));
    // The child's stderr goes to the test's own output, while stdout stays readable through the
    // QProcess.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

AssistantProcess::~AssistantProcess()
{
    // Asks the process to end and kills it if it has not exited within five seconds. It then waits
    // again so the child is gone before the QProcess is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool AssistantProcess::start()
{
    m_process.start();
    return m_process.waitForStarted(5000);
}

bool AssistantProcess::waitUntilServing(const QDBusConnection& observer, int timeoutMs)
{
    return WaitFor(
        [&] {
            // True only while the process still runs and the bus lists the assistant's service
            // name.
            return m_process.state() == QProcess::Running &&
                   observer.interface()->isServiceRegistered(TarnwickBus::kAssistantService).value();
        },
        timeoutMs);
}

bool AssistantProcess::waitForExit(int timeoutMs)
{
    return WaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

void UseScratchFolders(const QString& folder)
{
    // Each variable points at a subfolder named after itself, e.g. folder/XDG_DATA_HOME, and child
    // processes inherit the setting.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(folder + QLatin1Char('/') + QString::fromLatin1(name)));
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // done() is checked before each round, so a condition that already holds returns true at once.
    // Each round handles pending events for at most 100 ms.
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    return true;
}

QStringList RecordedOpenLibraries()
{
    WatchDatabase watch;
    // If the watch list cannot be opened, or its rows cannot be read, the result is an empty list.
    if (!watch.OpenWatchDatabase(AssistantWatchFolder() + QStringLiteral("watch.twk")))
        return {};
    QList<WatchedLibrary> libraries;
    QString error;
    QStringList open;
    if (watch.AllLibraries(libraries, error)) {
        for (const WatchedLibrary& library : libraries)
            if (library.state == 1)
                open << library.lib;
    }
    return open;
}

QString WatchDatabasePath(const QString& dataHome)
{
    // Appends the fixed subpath to dataHome as given, so dataHome should carry no trailing slash.
    return dataHome + QStringLiteral("/Pellam Software/Pellam Document/Watch/watch.twk");
}

#include "store/schema/LibraryDatabase.h"
#include "store/schema/SetInfo.h"
#include "store/tables/IDData.h"
#include "store/tables/TFExtensions.h"
#include "store/tables/TTags.h"
#include "store/tables/TWatchedFolder.h"
#include "store/tables/TableRows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TestLibrary::TestLibrary(const QString& path) : m_path(path), m_database(std::make_unique<CLibraryDatabase>())
{
    // Makes the parent folder first so the library file can be created in it.
    QDir().mkpath(QFileInfo(path).path());
    m_database->Open(path);
}

bool TestLibrary::isOpen() const
{
    return m_database->isOpen();
}

bool TestLibrary::execute(const QString& sql)
{
    return ExecuteStatement(m_database.get(), [&] { return sql; });
}

int TestLibrary::queryInt(const QString& sql)
{
    // -1 is the answer when the query fails.
    return QueryIntOr(
        m_database.get(), [&] { return sql; }, -1);
}

int TestLibrary::addWatchedFolder(const QString& folder, int frequency, const QStringList& typeNames,
                                  const QStringList& tagNames, int useTags)
{
    QList<int> typeIds;
    CTFExtensions types(m_database.get());
    // Types and tags are found or added by name, and their ids are saved with the row.
    for (const QString& type : typeNames)
        typeIds.append(types.FindOrAdd(type));
    QList<int> tagIds;
    CTTags tags(m_database.get());
    for (const QString& tag : tagNames)
        tagIds.append(tags.FindOrAdd(tag));
    CTWatchedFolder watched(m_database.get());
    watched.Path = folder;
    watched.IncludeSubfolders = true;
    // An empty type list makes the folder accept every file type.
    watched.AllFileType = typeNames.isEmpty();
    watched.Frequency = frequency;
    watched.texts.given.tags = useTags;
    // -1 when the row cannot be saved, otherwise the new row's id.
    if (!watched.Save(&typeIds, &tagIds))
        return -1;
    return watched.id;
}

int TestLibrary::fileCount()
{
    return queryInt(QStringLiteral("select count(*) from Files"));
}

QList<int> TestLibrary::fileIds()
{
    CIDData rows;
    AppendIdNameRows(
        m_database.get(), [] { return QStringLiteral("select idFile, Path from Files order by idFile"); },
        rows);
    return rows.ids;
}

QString TestLibrary::repositoryFolder()
{
    QString folder;
    ReadLibrarySetting(*m_database, QString::fromLatin1(kSettingRepository), folder);
    return folder;
}

QString WriteSettledFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    file.flush(); // a later flush would stamp the time anew
    // Sixty seconds back is far enough for the file to count as finished.
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-60);
    file.setFileTime(past, QFileDevice::FileModificationTime);
    file.close();
    return path;
}

bool MakeForeignDatabase(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    CLibraryDatabase database;
    // The file ends up as a valid SQLite database holding a single unrelated table with one row.
    if (!database.OpenConnection(path))
        return false;
    return ExecuteStatement(&database, [] { return QStringLiteral("create table other (x integer)"); }) &&
           ExecuteStatement(&database, [] { return QStringLiteral("insert into other values (1)"); });
}
