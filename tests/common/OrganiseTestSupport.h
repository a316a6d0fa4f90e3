#pragma once

// Header-only support of the transfer tests: a recording store host with a private data folder,
// a library in a temporary folder, and an application object for the widget tests.

#include "ScriptedUserInteraction.h"
#include "TestProperties.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace OrganiseTest {

inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "organise-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    Q_UNUSED(app);
}

// Asks through its scripted user, which records every question and message.
class RecordingHost : public DefaultStoreHost
{
public:
    explicit RecordingHost(const QString& data) : DefaultStoreHost(&user), m_data(data) {}

    QVariant option(const QString& key, const QVariant& fallback) override
    {
        return options.value(key, fallback);
    }
    QString dataFolder(const QString& sub = QString()) override
    {
        const QString folder = m_data + '/' + (sub.isEmpty() ? QString() : sub + '/');
        return QDir().mkpath(folder) ? QDir::cleanPath(folder) + '/' : QString();
    }

    ScriptedUserInteraction user;
    int& answer = user.answer;
    QVariantMap options;
    QStringList& questions = user.questions;
    QStringList& messages = user.messages;

private:
    QString m_data;
};

inline bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The paths below root, relative to it and sorted.
inline QStringList Below(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Whether another process could take the write lock on SQLite's shared-lock range; F_GETLK
// ignores our own locks, so a child asks.
inline bool OtherProcessCouldLock(const QString& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000002;
        lock.l_len = 510;
        _exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A library in its own temporary folder with a context on it that asks the host.
struct TempLibrary
{
    TempLibrary(IStoreHost& host, const QString& folder, const QString& name = QStringLiteral("Projects.twk"))
    {
        context.database = &database;
        context.specialFolders = &specialFolders;
        context.host = &host;
        context.properties = &properties();
        QDir().mkpath(folder);
        context.libraryPath = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(database.Open(context.libraryPath));
    }

    CLibraryDatabase database;
    QStringList specialFolders;
    LibraryContext context;
};

} // namespace OrganiseTest
