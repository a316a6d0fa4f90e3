/*
 * Tests PaneLoader, which runs jobs on a worker with its own connection to the library file and
 * hands results back, and the browser and tag panes it feeds. SetUp stores five files with authors
 * and categories (one author twice, some values empty) and two tags, opens the view, and waits for
 * the panes' first load. The tests check that a newer job supersedes an older one, how the worker
 * is scheduled, that destroying the loader interrupts a running statement, that closing mid-load
 * is harmless, and that the panes match PaneQueries run on the UI connection.
 */
#include "browser/panes/PaneLoader.h"
#include "PaneWait.h"
#include "StoreTestSql.h"
#include "ViewFixture.h"

#include "store/host/StoreError.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/PaneQueries.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTreeWidget>

#include <atomic>
#include <future>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Waits until the loader is not Busy, using the idle signal. The spy is made before Busy is
// checked, so an idle signal between the check and the wait is still counted. Returns false if the
// time runs out.
bool WaitIdle(const PaneLoader& loader, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QSignalSpy idle(&loader, &PaneLoader::idle);
    while (loader.Busy()) {
        if (!idle.wait(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

class PaneLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Index i gives file i's author and category. The apostrophe and the empty strings reach
        // the statements as stored values.
        const char* authors[] = {"O'Neil", "张三", "李四", "O'Neil", ""};
        const char* categories[] = {"财务", "工作", "工作", "", "财务"};
        for (int i = 0; i < 5; ++i) {
            FixtureFile f;
            // Odd i gives pdf and even i gives docx, for example "file 1.pdf" and "file 2.docx".
            f.name = QStringLiteral("file %1.%2").arg(i).arg(i % 2 ? "pdf" : "docx");
            f.path = fixture.dir.path() + "/" + f.name;
            f.author = QString::fromUtf8(authors[i]);
            f.category = QString::fromUtf8(categories[i]);
            ids << fixture.Add(f);
        }
        fixture.Execute("insert into Tags (idTag, Name) values (1200, '红');");
        fixture.Execute("insert into Tags (idTag, Name) values (1201, '蓝');");
        for (int i : {0, 1, 3})
            fixture.Execute(QStringLiteral("insert into Files_has_Tags values (%1, 1200);").arg(ids[i]));
        for (int i : {1, 2})
            fixture.Execute(QStringLiteral("insert into Files_has_Tags values (%1, 1201);").arg(ids[i]));
        ASSERT_TRUE(fixture.Open());
        panes = fixture.view->PaneSet();
        ASSERT_TRUE(WaitForPanes(panes));
    }

    ViewFixture fixture;
    LibraryPanes* panes = nullptr;
    QList<int> ids;
};

TEST_F(PaneLoaderTest, OnlyTheNewestJobsResultsAreShown)
{
    PaneLoader loader(fixture.libraryPath);
    std::promise<void> release;
    // A shared_future can be copied into the job.
    std::shared_future<void> released = release.get_future().share();
    QStringList applied;
    int finished = 0;
    loader.Start<QString>(
        [released](CLibraryDatabase&, QPromise<QString>& promise) {
            released.wait();
            promise.addResult(QStringLiteral("old"));
        },
        [&](const QString& result) { applied << result; }, [&] { ++finished; });
    loader.Start<QString>(
        [](CLibraryDatabase& database, QPromise<QString>& promise) {
            promise.addResult(QString::number(PaneQueries::CountAllFiles(database)));
        },
        [&](const QString& result) { applied << result; }, [&] { ++finished; });
    // The first job is released only after the second has started, so it finishes after being
    // superseded.
    release.set_value();
    ASSERT_TRUE(WaitIdle(loader));
    // "5" is the count of the five files stored in SetUp; "old" never reaches the UI.
    EXPECT_EQ(applied, QStringList{"5"});
    EXPECT_EQ(finished, 1);
}

// The idle class would leave the counts behind every other process on a busy machine; they only
// yield to the window, on every job of the worker.
TEST_F(PaneLoaderTest, TheWorkerRunsJustBelowTheWindowNeverInTheIdleClass)
{
    // The nice value of the test thread, against which the worker is measured.
    const int window = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    PaneLoader loader(fixture.libraryPath);
    QList<std::pair<int, int>> seen; // policy, nice
    // Two jobs are run, so the setting must hold for each job, not only the first.
    for (int job = 0; job < 2; ++job) {
        loader.Start<std::pair<int, int>>(
            [](CLibraryDatabase&, QPromise<std::pair<int, int>>& promise) {
                const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
                promise.addResult(
                    std::make_pair(::sched_getscheduler(0), ::getpriority(PRIO_PROCESS, thread)));
            },
            [&](const std::pair<int, int>& result) { seen << result; });
        ASSERT_TRUE(WaitIdle(loader));
    }
    ASSERT_EQ(seen.size(), 2);
    for (const auto& [policy, nice] : seen) {
        // Normal scheduling, not SCHED_IDLE, and a nice value one or two above the window's.
        EXPECT_EQ(policy, SCHED_OTHER);
        EXPECT_GT(nice, window);
        EXPECT_LE(nice, window + 2);
    }
}

TEST_F(PaneLoaderTest, DestroyingTheLoaderStopsARunningStatement)
{
    // Released by the database while the statement is stepping.
    QSemaphore stepping;
    std::atomic<bool> stopped = false;
    bool applied = false;
    QElapsedTimer timer;
    {
        PaneLoader loader(fixture.libraryPath);
        loader.Start<int>(
            [&](CLibraryDatabase& database, QPromise<int>& promise) {
                // SQLite forgets an interrupt that comes before the statement's first step.
                StoreTest::SignalWhileStepping(database, &stepping);
                try {
                    // Runs for minutes unless interrupted.
                    StoreTest::QueryInt(database,
                                        "with recursive n(i) as (select 1 union all select i + 1 from n "
                                        "where i < 4000000000) select count(*) from n;");
                } catch (const StoreError&) {
                    stopped = true;
                }
                StoreTest::SignalWhileStepping(database, nullptr);
                promise.addResult(1);
            },
            [&](const int&) { applied = true; });
        // Waits up to 20 s for the statement to be running, then starts timing just before the
        // block ends and the loader is destroyed.
        EXPECT_TRUE(stepping.tryAcquire(1, 20000));
        timer.start();
    }
    // Destruction returns within 5 s, far short of the query's full run, and the job saw the
    // interrupt as a StoreError.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(stopped);
    // Lets any queued result arrive; none may be applied after the loader is gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
}

TEST_F(PaneLoaderTest, ClosingTheWindowWhileThePanesReadIsSafe)
{
    // Each round starts loads and closes the window without waiting for them. The panes of the
    // last window must still finish.
    for (int round = 0; round < 3; ++round) {
        fixture.view->RefreshLibraryView();
        panes->Browser()->SelectValues(0, {"财务"});
        fixture.Close();
        ASSERT_TRUE(fixture.Open());
        panes = fixture.view->PaneSet();
    }
    EXPECT_TRUE(WaitForPanes(panes));
}

TEST_F(PaneLoaderTest, ThePanesShowWhatTheStatementsGiveOnTheUiConnection)
{
    CBrowserPanel* browser = panes->Browser();
    LibraryContext* context = fixture.doc->Context();
    auto shown = [&](int column) {
        QStringList texts;
        // Row 0 of each list is skipped; only the rows from 1 on are compared.
        for (int row = 1; row < browser->List(column)->count(); ++row)
            texts << browser->List(column)->Text(row);
        return texts;
    };
    // Every dimension in the first column, then the cascade with a selection in it.
    for (const auto& d : PaneQueries::Dimensions()) {
        // Month dimensions are skipped here; in the cascade below only their counts are compared.
        if (PaneQueries::IsMonthDimension(d.code))
            continue;
        browser->SetDimension(0, d.code);
        // A dimension the browser does not take in column 0 is skipped.
        if (browser->Dimension(0) != d.code)
            continue;
        ASSERT_TRUE(WaitForPanes(panes));
        QStringList values;
        ASSERT_TRUE(
            PaneQueries::LoadDimensionValues(context, CollectionItemData::kAllFiles, {}, d.code, values));
        EXPECT_EQ(shown(0), values) << d.caption;
    }
    browser->SetDimension(2, PaneQueries::Title);
    browser->SetDimension(0, PaneQueries::Author);
    ASSERT_TRUE(WaitForPanes(panes));
    browser->SelectValues(0, {"O'Neil"});
    ASSERT_TRUE(WaitForPanes(panes));
    for (int column = 1; column < CBrowserPanel::kColumns; ++column) {
        QList<BoundSql> conditions;
        // Column n's values are filtered by the criteria of the non-empty columns to its left.
        for (int c = 0; c < column; ++c) {
            if (!browser->ColumnCriteria(c).isEmpty())
                conditions << browser->ColumnCriteria(c);
        }
        QStringList values;
        ASSERT_TRUE(PaneQueries::LoadDimensionValues(context, CollectionItemData::kAllFiles, conditions,
                                                     browser->Dimension(column), values));
        if (PaneQueries::IsMonthDimension(browser->Dimension(column)))
            EXPECT_EQ(shown(column).size(), values.size());
        else
            EXPECT_EQ(shown(column), values) << column;
    }
    // The tag pane must list the same names and totals, in the same order, as LoadTagCounts under
    // the browser's criteria.
    std::vector<PaneQueries::TagCount> rows;
    ASSERT_TRUE(PaneQueries::LoadTagCounts(context, CollectionItemData::kAllFiles, browser->Criteria(true), 0,
                                           true, rows));
    QTreeWidget* tags = panes->Tags()->List();
    ASSERT_EQ(size_t(tags->topLevelItemCount()), rows.size());
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(tags->topLevelItem(int(i))->text(0), rows[i].name);
        EXPECT_EQ(tags->topLevelItem(int(i))->text(1).toInt(), rows[i].total);
    }
}

TEST_F(PaneLoaderTest, AValueGoneAfterAReloadLeavesTheSelectionAndTheListFollows)
{
    CBrowserPanel* browser = panes->Browser();
    browser->SetDimension(2, PaneQueries::Title);
    browser->SetDimension(0, PaneQueries::Author);
    browser->SetDimension(1, PaneQueries::Category);
    ASSERT_TRUE(WaitForPanes(panes));
    browser->SelectValues(1, {"工作"});
    ASSERT_TRUE(WaitForPanes(panes));
    // The files in 工作 are 1 and 2, so two rows.
    EXPECT_EQ(fixture.doc->EntryCount(), 2);
    panes->Tags()->SelectTagIds({1201});
    // Tag 1201 is on files 1 and 2 as well, so the count stays 2.
    EXPECT_EQ(fixture.doc->EntryCount(), 2);
    // O'Neil has no 工作 file and no file with 蓝: both kept selections drop once the values come,
    // and the list shows O'Neil's files instead of none.
    browser->SelectValues(0, {"O'Neil"});
    ASSERT_TRUE(WaitForPanes(panes));
    // O'Neil's files are 0 and 3, in 财务 and in no category, and carry only tag 1200. Column 1
    // falls back to row 0 with no criteria, the tag selection empties, and the list shows those
    // two files.
    EXPECT_TRUE(browser->List(1)->IsSelected(0));
    EXPECT_EQ(browser->ColumnCriteria(1), QString());
    EXPECT_TRUE(panes->Tags()->SelectedTagIds().isEmpty());
    EXPECT_EQ(fixture.doc->EntryCount(), 2);
}

} // namespace
