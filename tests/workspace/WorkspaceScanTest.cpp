// The workspace scan: what it finds, what the user-interface thread does with it, and stopping it.
// Also built with ThreadSanitizer (PELLAM_TSAN).

#include "WorkspaceTestSupport.h"
#include "workspace/TWorkSpaceWnd.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace WorkspaceTest;

namespace {

struct IdCase
{
    const char* name;
    int id;
};

TEST(WorkspaceFileId, NumberBeforeTheFirstUnderscore)
{
    const IdCase cases[] = {
        {"000123_report.pdf", 123}, {"notes.txt", 0},  {"abc_1.pdf", 0}, {"000007_a_b.doc", 7},
        {"000000_zero.pdf", 0},     {"12x_a.pdf", 12}, {"_a.pdf", 0}};
    for (const IdCase& c : cases)
        EXPECT_EQ(WorkspaceFileId(QString::fromLatin1(c.name)), c.id) << c.name;
}

class WorkspaceScan : public WorkspaceFixture
{
protected:
    // One tick, and the wait for its findings to be taken over.
    bool ScanOnce()
    {
        QSignalSpy applied(workspace.get(), &CWorkspace::scanApplied);
        workspace->OnTimerTick();
        return applied.wait(10000);
    }
};

TEST_F(WorkspaceScan, ChangedCopiesAreListedAndAnnouncedOnce)
{
    context.workspaceType = 3;
    const int changed = AddFile(QStringLiteral("a.txt"), "a");
    const int untouched = AddFile(QStringLiteral("b.txt"), "b");
    EditCopy(CheckOut(changed), "edited");
    const QString other = CheckOut(untouched);
    ASSERT_TRUE(SetModified(other, QDateTime::currentDateTimeUtc().addSecs(-60)));
    ASSERT_TRUE(workspace->WriteWorkspaceStamp(other));
    // Not a copy: no id.
    ASSERT_TRUE(WriteFile(workspaceFolder + QStringLiteral("notes.txt"), "x"));

    ASSERT_TRUE(ScanOnce());
    EXPECT_EQ(workspace->ChangedIds(), QList<int>{changed});
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_TRUE(
        notifier.shown.first().startsWith(QStringLiteral("Tarnwick Workspace|There are unsaved files")));

    ASSERT_TRUE(ScanOnce());
    EXPECT_EQ(workspace->ChangedIds(), QList<int>{changed});
    EXPECT_EQ(notifier.shown.size(), 1);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(host.questions.isEmpty());
}

TEST_F(WorkspaceScan, ACopyStillBeingWrittenWaitsForTheNextScan)
{
    context.workspaceType = 2;
    const int id = AddFile(QStringLiteral("a.txt"), "a");
    const QString copy = CheckOut(id);
    // Written just now, as an editor saving it.
    ASSERT_TRUE(WriteFile(copy, "half written"));
    ASSERT_TRUE(SetModified(copy, QDateTime::currentDateTimeUtc()));

    ASSERT_TRUE(ScanOnce());
    EXPECT_TRUE(workspace->ChangedIds().isEmpty());

    ASSERT_TRUE(SetModified(copy, QDateTime::currentDateTimeUtc().addSecs(-5)));
    ASSERT_TRUE(ScanOnce());
    EXPECT_EQ(workspace->ChangedIds(), QList<int>{id});
    // Type 2 lists the change without announcing it.
    EXPECT_TRUE(notifier.shown.isEmpty());
}

TEST_F(WorkspaceScan, TypeOneRestoresChangedCopiesSilently)
{
    context.workspaceType = 1;
    const int id = AddFile(QStringLiteral("a.txt"), "a");
    EditCopy(CheckOut(id), "edited in the workspace");

    ASSERT_TRUE(ScanOnce());
    EXPECT_EQ(ReadFile(RepositoryPath(id)), "edited in the workspace");
    EXPECT_EQ(StoredSize(id), quint64(23));
    EXPECT_TRUE(workspace->ChangedIds().isEmpty());
    EXPECT_TRUE(notifier.shown.isEmpty());

    // A failing restore shows nothing from the scan and keeps the change listed.
    EditCopy(workspace->CopyPath(id), "again");
    ASSERT_TRUE(QDir(repository).removeRecursively());
    ASSERT_TRUE(ScanOnce());
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(workspace->ChangedIds(), QList<int>{id});
}

// A file without its stamp may be anyone's: the scan neither stamps nor lists it.
TEST_F(WorkspaceScan, AnUnstampedFileIsNoCopy)
{
    context.workspaceType = 3;
    const int id = AddFile(QStringLiteral("a.txt"), "a");
    const QString copy = CheckOut(id);
    EditCopy(copy, "edited");
    RemoveWorkspaceStamps(copy);

    ASSERT_TRUE(ScanOnce());
    EXPECT_EQ(CompareCopyWithStamp(copy), CopyChange::Foreign);
    EXPECT_FALSE(QFileInfo::exists(FindStampPath(copy)));
    EXPECT_FALSE(QFileInfo::exists(PropertyStampPath(copy)));
    EXPECT_TRUE(workspace->ChangedIds().isEmpty());
    EXPECT_TRUE(notifier.shown.isEmpty());
}

TEST_F(WorkspaceScan, AnotherLibrarysChangedCopyIsNotListed)
{
    context.workspaceType = 3;
    EditCopy(CheckOut(AddFile(QStringLiteral("a.txt"), "a")), "edited");
    // The same rows under another library file sharing the folder.
    LibraryContext otherContext = context;
    otherContext.libraryPath = m_dir.path() + QStringLiteral("/other.twk");
    ASSERT_TRUE(WriteFile(otherContext.libraryPath, QByteArray()));
    CWorkspace other(host, &notifier);
    other.SetContext(&otherContext);
    other.SetFolder(workspaceFolder);
    QSignalSpy applied(&other, &CWorkspace::scanApplied);

    other.OnTimerTick();
    ASSERT_TRUE(applied.wait(10000));
    EXPECT_TRUE(other.ChangedIds().isEmpty());
    EXPECT_TRUE(notifier.shown.isEmpty());

    ASSERT_TRUE(ScanOnce());
    EXPECT_EQ(workspace->ChangedIds().size(), 1);
}

TEST_F(WorkspaceScan, StopDuringAScanWaitsForIt)
{
    context.workspaceType = 3;
    for (int i = 0; i < 5; ++i)
        EditCopy(CheckOut(AddFile(QStringLiteral("f%1.txt").arg(i), "x")), "edited");
    std::atomic_int entries = 0;
    std::atomic_bool inside = false;
    std::atomic_bool left = false;
    workspace->SetScanEntryHook([&](const QString&) {
        ++entries;
        inside = true;
        // A slow file, not a wait: the stop must outwait it rather than leave the scan running.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        left = true;
    });
    QSignalSpy applied(workspace.get(), &CWorkspace::scanApplied);
    workspace->StartWorkspaceMonitor(workspaceFolder);
    workspace->OnTimerTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 10000));

    workspace->StopWorkspaceMonitor();

    EXPECT_TRUE(left);
    EXPECT_FALSE(workspace->IsScanning());
    // The scan ended at the next file instead of going through the folder.
    EXPECT_LE(entries.load(), 2);
    // The joined scan's result is queued by now: deliver it.
    QCoreApplication::sendPostedEvents(workspace.get(), QEvent::MetaCall);
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(workspace->ChangedIds().isEmpty());
    EXPECT_TRUE(notifier.shown.isEmpty());
}

TEST_F(WorkspaceScan, TickWhileAScanRunsStartsNothing)
{
    const int id = AddFile(QStringLiteral("a.txt"), "a");
    CheckOut(id);
    std::atomic_int entries = 0;
    // Holds the scan at its first file until released, then lets every file through.
    QSemaphore release;
    workspace->SetScanEntryHook([&](const QString&) {
        ++entries;
        if (release.tryAcquire(1, 10000))
            release.release();
    });
    QSignalSpy applied(workspace.get(), &CWorkspace::scanApplied);
    workspace->OnTimerTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries.load() > 0; }, 10000));
    workspace->OnTimerTick();
    release.release();
    ASSERT_TRUE(applied.wait(10000));
    // A second scan, had the tick started one, would run until its result is applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->IsScanning(); }, 10000));
    QCoreApplication::sendPostedEvents(workspace.get(), QEvent::MetaCall);
    EXPECT_EQ(applied.count(), 1);
    // The copy and its two stamps, one pass.
    EXPECT_EQ(entries.load(), 3);
}

TEST_F(WorkspaceScan, AStartedMonitorScansOnItsOwnTimer)
{
    const int id = AddFile(QStringLiteral("a.txt"), "a");
    CheckOut(id);
    EXPECT_EQ(workspace->TimerWindow(), nullptr);
    QSignalSpy applied(workspace.get(), &CWorkspace::scanApplied);
    ASSERT_TRUE(workspace->StartWorkspaceMonitor(workspaceFolder));
    ASSERT_NE(workspace->TimerWindow(), nullptr);
    EXPECT_TRUE(workspace->TimerWindow()->IsTicking());
    // Nobody ticks it here: the timer's first interval starts the scan.
    ASSERT_TRUE(applied.wait(10000));
    workspace->StopWorkspaceMonitor();
    EXPECT_EQ(workspace->TimerWindow(), nullptr);
}

} // namespace
