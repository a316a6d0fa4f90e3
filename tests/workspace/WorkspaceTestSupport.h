#pragma once

// A repository-mode library in a temporary folder with its workspace, a host whose answers the
// test scripts and a notifier that records what it would show.

#include "workspace/Workspace.h"
#include "workspace/WorkspaceNotifier.h"
#include "workspace/WorkspaceStamp.h"

#include "ScriptedUserInteraction.h"
#include "TestProperties.h"
#include "store/files/FindData.h"
#include "store/host/StoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace WorkspaceTest {

// Queued signals need an application object on this thread.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "organise_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Asks through its scripted user: the answers in turn, then No.
class ScriptedHost : public DefaultStoreHost
{
public:
    ScriptedHost() : DefaultStoreHost(&user) { user.answer = No; }

    QString dataFolder(const QString& sub) override
    {
        const QString folder = root + QStringLiteral("/data/") + sub;
        QDir().mkpath(folder);
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }

    ScriptedUserInteraction user;
    QString root;
    QList<int>& answers = user.answers;
    QStringList& questions = user.questions;
    QStringList& messages = user.messages;
};

class RecordingNotifier : public IWorkspaceNotifier
{
public:
    void notify(const QString& title, const QString& text) override
    {
        shown << title + QLatin1Char('|') + text;
    }
    QStringList shown;
};

// Sets the file's last-write time; the content stays.
inline bool SetModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

inline bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A repository-mode library's context on the open database, and its workspace on folder; the
// files the workspace opens go to opened.
inline std::unique_ptr<CWorkspace> MakeLibraryWorkspace(CLibraryDatabase& database, LibraryContext& context,
                                                        IStoreHost& host, IWorkspaceNotifier& notifier,
                                                        const QString& folder, QStringList& opened)
{
    context.database = &database;
    context.repositoryFlag = 1;
    context.libraryPath = database.path();
    context.host = &host;
    context.properties = &OrganiseTest::properties();
    auto workspace = std::make_unique<CWorkspace>(host, &notifier);
    workspace->SetContext(&context);
    workspace->SetFolder(folder);
    workspace->SetFileOpener([&opened](const QString& path) { opened << path; });
    return workspace;
}

class WorkspaceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        host.root = m_dir.path();
        repository = m_dir.path() + QStringLiteral("/repository/");
        workspaceFolder = m_dir.path() + QStringLiteral("/workspace/");
        QDir().mkpath(repository);
        ASSERT_TRUE(database.Open(m_dir.path() + QStringLiteral("/library.twk")));
        workspace = MakeLibraryWorkspace(database, context, host, notifier, workspaceFolder, opened);
    }

    void TearDown() override
    {
        workspace.reset();
        database.Close();
    }

    // A repository file named as the intake names it ("%06d_%s") with its row; returns the id.
    int AddFile(const QString& name, const QByteArray& content, const QString& rowName = QString())
    {
        CTFiles record(&context);
        const int next = record.GetNextFileID();
        record.Path = repository + QString::asprintf("%06d_", next) + name;
        record.Name = rowName.isEmpty() ? name : rowName;
        if (!WriteFile(record.Path, content) || !ReadFindData(record.Path, record.findData))
            return -1;
        const int id = record.Insert();
        return id == next ? id : -1;
    }

    QString RepositoryPath(int id)
    {
        CTFiles row(&context);
        row.SelectByID(id);
        return row.Path;
    }

    quint64 StoredSize(int id)
    {
        CTFiles row(&context);
        row.SelectByID(id);
        return row.rowLoaded() ? FindDataSize(row.findData) : 0;
    }

    // Checks the file out and gives its copy's path.
    QString CheckOut(int id)
    {
        return workspace->CheckOutToWorkspace(id, false) ? workspace->CopyPath(id) : QString();
    }

    // The copy against its stamp, as this library's copy of the row its name starts with.
    CopyChange CompareCopyWithStamp(const QString& copy)
    {
        return ::CompareCopyWithStamp(copy, workspace->OwnerOf(WorkspaceFileId(QFileInfo(copy).fileName())));
    }

    // New content, written a minute ago: changed against its stamp and settled for the scan.
    static void EditCopy(const QString& copy, const QByteArray& content)
    {
        ASSERT_TRUE(WriteFile(copy, content));
        ASSERT_TRUE(SetModified(copy, QDateTime::currentDateTimeUtc().addSecs(-60)));
    }

    QTemporaryDir m_dir;
    ScriptedHost host;
    RecordingNotifier notifier;
    CLibraryDatabase database;
    LibraryContext context;
    std::unique_ptr<CWorkspace> workspace;
    QString repository;
    QString workspaceFolder;
    QStringList opened;
};

} // namespace WorkspaceTest
