#include "Platform/shell/DesktopShell.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

// How long to wait for xdg-email before taking the running mail program as reached.
constexpr int kMailWaitMs = 20000;

} // namespace

bool OpenPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool OpenAddress(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool ShowInFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString folder = info.absolutePath();
    if (!bus.isConnected())
        return OpenPath(folder);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    // Without waiting: a file manager that is started for the call may take a while.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* w) {
                         if (w->isError())
                             OpenPath(folder);
                         w->deleteLater();
                     });
    return true;
}

namespace {

// The home trash must exist before a file is handed to QFile::moveToTrash: where it cannot be
// made, Qt may file the file under a relative "files" folder of the working directory instead.
bool homeTrashReady()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data))
        return false;
    const QString trash = data + QStringLiteral("/Trash");
    return QDir().mkpath(trash + QStringLiteral("/files")) && QDir().mkpath(trash + QStringLiteral("/info"));
}

} // namespace

bool DeleteToRecycleBin(const QStringList& paths)
{
    bool all = true;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        if (!homeTrashReady()) {
            all = false;
            continue;
        }
        // moveToTrash renames into a trash folder or fails; it never unlinks the file.
        if (!QFile::moveToTrash(path))
            all = false;
    }
    return all;
}

int SendFilesByMail(QWidget* owner, const QString& subject, const QStringList& paths)
{
    if (paths.isEmpty() || !owner)
        return 0;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return 0;

    QStringList arguments;
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    for (const QString& path : paths)
        arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();

    // Owned by the application: a mail program that stays in front keeps running after we return.
    auto* process = new QProcess(QCoreApplication::instance());
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        process->deleteLater();
        return 0;
    }
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    timeout.start(kMailWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        // The mail program is up and has the files; it goes on after we return.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 1;
    }
    const bool sent = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    return sent ? 1 : 0;
}
