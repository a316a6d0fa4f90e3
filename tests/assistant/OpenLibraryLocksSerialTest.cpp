// The real main program with its start library open, the real assistant scanning a watched folder
// of the same library, and an outside reader (the sqlite3 shell), all at once. Every committed
// write must be seen from outside, the library must stay whole, and its "-wal" must never be
// deleted under the running program (which happens as soon as the program loses its own locks).

#include "AssistantHarness.h"
#include "Platform/bus/BusNames.h"
#include "store/schema/LibraryDatabase.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs the built main program and, in one test, a separate assistant. It reads the start library
// with the sqlite3 shell and checks for its "-wal" file beside it.
class OpenLibraryLocksSerialTest : public ::testing::Test
{
protected:
    // A missing session bus skips the test, but a missing program or sqlite3 shell fails it.
    void SetUp() override
    {
        if (!bus.isConnected())
            GTEST_SKIP() << "no session bus";
        ASSERT_TRUE(QFileInfo::exists(program)) << "the main program is not built";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            << "the sqlite3 shell is needed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(dir.isValid());
        UseScratchFolders(dir.path());
        // The assistant the program starts scans the quickest class every 300 ms.
        qputenv("PELLAM_ASSISTANT_SCAN_PERIODS", "300,600000,3663000,86580000");
        // The path, with a non-ASCII name, where the tests expect the program's start library
        // under the scratch folder.
        library = dir.path() + QStringLiteral("/XDG_DATA_HOME/Pellam Software/Pellam Document/开始.db");
        QDir().mkpath(QFileInfo(library).path());
        QDir().mkpath(dir.filePath(QStringLiteral("docs")));
    }
    void TearDown() override
    {
        // Kills the program and any assistant the test started, then sends SIGTERM to whatever
        // assistant still holds the bus name. It waits up to 10 s for that name to go, so the next
        // test does not meet a leftover assistant.
        for (QProcess* running : {&process, &assistant}) {
            if (running->state() != QProcess::NotRunning) {
                running->kill();
                running->waitForFinished(10000);
            }
        }
        const uint pid = bus.interface()->servicePid(TarnwickBus::kAssistantService).value();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        WaitUntil([&] { return !bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); },
                  10000);
        qunsetenv("PELLAM_ASSISTANT_SCAN_PERIODS");
    }

    // A watched folder on the open start library, and an assistant that loads it at its start
    // (the one the program started is replaced).
    QString watchFolderWithNewAssistant()
    {
        const QString folder = dir.filePath(QStringLiteral("watched"));
        QDir().mkpath(folder);
        // The watched folder is only written once the library is recorded as open.
        EXPECT_TRUE(WaitUntil([&] { return RecordedOpenLibraries().contains(library); }, 30000))
            << "the assistant never recorded the library";
        {
            // The block closes this connection to the library before the assistant is replaced.
            TestLibrary open(library);
            EXPECT_TRUE(open.isOpen());
            EXPECT_GT(open.addWatchedFolder(folder, 0), 0);
        }
        // Ends the running assistant and waits for its name to leave the bus before starting a new
        // one, so that the new one loads the watched folder at its start.
        const uint pid = bus.interface()->servicePid(TarnwickBus::kAssistantService).value();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(WaitUntil(
            [&] { return !bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }, 30000));
        assistant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        assistant.start(QStringLiteral(PELLAM_BIN_DIR "/PellamDocumentAssistant"), {});
        EXPECT_TRUE(WaitUntil(
            [&] { return bus.interface()->isServiceRegistered(TarnwickBus::kAssistantService); }, 30000));
        return folder;
    }

    // Starts the program and adds a first document once its start library is open; its path.
    QString startWithLibraryOpen()
    {
        start();
        const QString first = newDocument(0);
        // The program registers on the bus before its library is open, so AddFile is retried for
        // up to 60 s until it returns 1; a failed call's -1 also retries.
        EXPECT_TRUE(WaitUntil([&] { return addFile(first) == 1; }, 60000))
            << "the start library did not open";
        return first;
    }

    void start()
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(WaitUntil(
            [&] { return bus.interface()->isServiceRegistered(TarnwickBus::kApplicationService); }, 60000));
    }

    // AddFile over the bus; 1 when the file was added.
    int addFile(const QString& path)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(TarnwickBus::kApplicationService, TarnwickBus::kApplicationPath,
                                           TarnwickBus::kApplicationInterface, TarnwickBus::kAddFileMember);
        call << path;
        // Blocks for up to 60 s for the reply.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 60000);
        // Gives -1 for an error reply or a reply with no arguments; otherwise the first argument
        // as an int.
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().first().toInt()
                   : -1;
    }

    QString newDocument(int n)
    {
        // Names with non-ASCII text and a space, in the docs folder SetUp made.
        const QString path = dir.filePath(QStringLiteral("docs/文档 %1.txt").arg(n));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile is closed when it goes out of scope on return, so the content is written
        // before the path is handed to AddFile.
        file.write("document\n");
        return path;
    }

    // The sqlite3 shell's answer, one line per row; "<failed>" when it could not read.
    QStringList outside(const QString& sql)
    {
        QProcess shell;
        // -bail stops at the first error; the library and the statement are passed as arguments,
        // not through a shell.
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), library, sql});
        // On a timeout, crash or nonzero exit, the result is one line starting with "<failed>", so
        // any comparison with real rows fails and shows the error.
        if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit ||
            shell.exitCode() != 0)
            return {QStringLiteral("<failed> ") + QString::fromUtf8(shell.readAllStandardError())};
        // SkipEmptyParts drops the empty part after the trailing newline.
        return QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // True when every path appears among the Path values; an empty list gives true.
    bool seenOutside(const QStringList& paths)
    {
        const QStringList rows = outside(QStringLiteral("select Path from Files;"));
        for (const QString& path : paths) {
            if (!rows.contains(path))
                return false;
        }
        return true;
    }

    bool journalThere() const { return QFileInfo::exists(library + QStringLiteral("-wal")); }

    // integrity_check must print exactly "ok", and the grouping query must list no path that has
    // more than one row.
    void expectWholeWithOneRowPerFile()
    {
        EXPECT_EQ(outside(QStringLiteral("pragma integrity_check;")), QStringList{QStringLiteral("ok")});
        EXPECT_EQ(outside(QStringLiteral("select Path from Files group by Path having count(*) > 1;")),
                  QStringList());
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString program = QStringLiteral(PELLAM_BIN_DIR "/PellamDocument");
    QTemporaryDir dir;
    QString library;
    QProcess process;
    QProcess assistant;
};

// After the first commit, an outside read must leave the journal in place, and a document added
// afterwards must become visible from outside within 10 s.
TEST_F(OpenLibraryLocksSerialTest, AnOutsideReadLeavesTheJournalAndLaterWritesAreSeen)
{
    const QString first = startWithLibraryOpen();
    // The helpers report with EXPECT, or with ASSERT that returns only from the helper, so the
    // test stops here if any of them failed.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(seenOutside({first}));
    EXPECT_TRUE(journalThere()) << "an outside read deleted the open library's journal";
    const QString second = newDocument(2);
    ASSERT_EQ(addFile(second), 1);
    EXPECT_TRUE(WaitUntil([&] { return seenOutside({second}); }, 10000)) << "a later write was lost";
    EXPECT_TRUE(journalThere());
}

// In each of 20 rounds, a settled file goes into the watched folder for the assistant, a document
// is added over the bus, and the library is counted from outside. The journal must exist after
// every round, and all paths must end up visible with one row each.
TEST_F(OpenLibraryLocksSerialTest, TheProgramTheAssistantAndAnOutsideReaderTogether)
{
    QStringList expected{startWithLibraryOpen()};
    ASSERT_FALSE(HasFailure());
    const QString watched = watchFolderWithNewAssistant();
    bool journalKept = true;
    for (int i = 1; i <= 20; ++i) {
        expected << WriteSettledFile(watched + QStringLiteral("/watched %1.txt").arg(i));
        const QString document = newDocument(i);
        EXPECT_EQ(addFile(document), 1) << i;
        expected << document;
        const QStringList count = outside(QStringLiteral("select count(*) from Files;"));
        // count.value(0) is the shell's first output line, or empty when there is none.
        EXPECT_FALSE(count.value(0).startsWith(QStringLiteral("<failed>"))) << count.value(0).toStdString();
        journalKept = journalKept && journalThere();
        // Runs this process's pending events for up to 50 ms between rounds.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(journalKept) << "the journal was deleted while the program ran";
    // Waits up to 60 s so that the assistant's scans, run every 300 ms, can take in the watched
    // files.
    EXPECT_TRUE(WaitUntil([&] { return seenOutside(expected); }, 60000))
        << "a committed write is not seen; the library holds:\n"
        << outside(QStringLiteral("select Path from Files;")).join(QLatin1Char('\n')).toStdString();
    expectWholeWithOneRowPerFile();
    EXPECT_TRUE(journalThere());
}

// Ten documents are added with an outside read in the middle, and then the program is killed with
// no chance to shut down. Every add that returned 1 must still be readable, and the library must
// be whole.
TEST_F(OpenLibraryLocksSerialTest, WhatWasCommittedOutlivesAKill)
{
    QStringList added{startWithLibraryOpen()};
    ASSERT_FALSE(HasFailure());
    for (int i = 1; i <= 10; ++i) {
        const QString document = newDocument(i);
        if (i == 5)
            outside(QStringLiteral("select count(*) from Files;"));
        ASSERT_EQ(addFile(document), 1);
        added << document;
    }
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_TRUE(seenOutside(added));
    expectWholeWithOneRowPerFile();
}

} // namespace
