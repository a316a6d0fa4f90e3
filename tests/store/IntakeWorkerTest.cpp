// The interactive repository import on its worker: the window's event loop goes on, what is
// stored and told is what the run on the window's thread stores and tells, the user is asked on
// the window's thread, and Cancel stops the run with what was added kept.

#include "store/intake/IntakeWorker.h"
#include "StoreTestSupport.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FileIntake.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/IntakeRun.h"
#include "store/intake/RepositoryImport.h"
#include "store/jobs/JobHostRelay.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include "IntakeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A progress that the window's thread alone may touch; it cancels from its check number cancelAt
// on (never for 0).
class WindowProgress : public IStoreProgress
{
public:
    // checks and offThread are the fixture's counters. All progresses made in a run share them, so
    // the check count runs on across them.
    WindowProgress(int cancelAt, std::atomic_int& checks, int& offThread)
        : m_cancelAt(cancelAt), m_checks(checks), m_offThread(offThread)
    {}
    void setCaption(const QString&) override { note(); }
    void setRange(int) override { note(); }
    void setText(const QString&) override { note(); }
    void setPos(int) override { note(); }
    void step() override { note(); }
    bool cancelled() override
    {
        note();
        // fetch_add returns the count before the call, so checks are numbered from 1. With
        // cancelAt 2, the first check says no and every later one says yes.
        const int check = m_checks.fetch_add(1) + 1;
        return m_cancelAt > 0 && check >= m_cancelAt;
    }

private:
    void note()
    {
        // Any call from a thread other than the application's main thread is counted. The tests
        // expect none.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++m_offThread;
    }
    int m_cancelAt;
    std::atomic_int& m_checks;
    int& m_offThread;
};

// Waits on the calling thread until done says so, five seconds at most. It polls: the counts it
// reads come from the other thread with no signal, and the window's loop must not run here.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // Returns false once five seconds pass without done becoming true.
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

class IntakeWorkerTest : public IntakeFixture
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Swaps the real document properties for the hooked ones. Each read then records its
        // thread and its number before reading.
        context.properties = &properties;
        properties.beforeRead = [this] {
            {
                // The set is shared with the worker thread, so it is changed only under the lock.
                std::lock_guard guard(lock);
                readThreads.insert(QThread::currentThread());
            }
            const int read = reads.fetch_add(1) + 1;
            if (beforeRead)
                beforeRead(read);
        };
        info.context = &context;
        info.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/worker/"));
        // Each progress the store begins becomes a WindowProgress that shares the fixture's cancel
        // point and counters.
        host.user.onProgress = [this](const QString&, int) {
            return std::make_unique<WindowProgress>(cancelAt, checks, offThread);
        };
        // Answers are taken in order from answers, then the fixed answer is given. Any question
        // asked off the main thread is recorded.
        host.user.onAsk = [this](const ScriptedUserInteraction::Box&) {
            askedOffThread |= QThread::currentThread() != qApp->thread();
            return host.user.answers.isEmpty() ? host.user.answer : host.user.answers.takeFirst();
        };
    }

    QStringList makeMany(int count, const QString& stem = QStringLiteral("f"))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << make(QStringLiteral("%1/%2%3.pdf").arg(stem).arg(stem).arg(i, 4, 10, QLatin1Char('0')),
                          "%PDF-1.4 not really " + QByteArray::number(i));
        return paths;
    }

    // The interactive run as it goes on the window's thread.
    IntakeResult onThisThread(const QStringList& sources, const AddFileOptions* options)
    {
        FileIntake intake(context, options, IntakeRun::Interactive());
        // The same run with no worker, on the calling thread, as the reference.
        return intake.importSources(sources, info);
    }

    // What the run stored, without the times that a second run cannot repeat.
    QStringList stored()
    {
        // The repository folder is cut out of each Path, and time columns are not selected. This
        // makes rows from two runs comparable.
        QStringList all =
            rows(QStringLiteral(
                     "select idFile, replace(Path, '%1', ''), Name, SizeHi, SizeLo, Attributes, Title, "
                     "Subject, Author, "
                     "Category, Comments, TarnFlags, FExtensions_idFExtension from Files order by idFile")
                     .arg(info.folder));
        all << rows(QStringLiteral("select FileID, FileName from AddedFiles order by FileID"));
        all << rows(QStringLiteral("select * from Files_has_Tags order by 1, 2"));
        all << rows(QStringLiteral("select * from Collections_has_Files order by 1, 2"));
        // The repository folder's files, sorted by name, are compared too.
        all << QDir(info.folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        return all;
    }

    void forget()
    {
        // Clearing sqlite_sequence restarts the AUTOINCREMENT ids, so the second run gets the same
        // idFile and FileID values as the first.
        ASSERT_EQ(StoreTest::RunScript(library.db(), QStringLiteral("DELETE FROM Files_has_Tags; DELETE FROM "
                                                                    "Collections_has_Files; DELETE FROM "
                                                                    "AddedFiles; DELETE FROM Files; DELETE "
                                                                    "FROM sqlite_sequence WHERE name IN "
                                                                    "('Files', 'AddedFiles');")),
                  QString());
        // Removes the copies so the next run can store files under the same names.
        QDir(info.folder).removeRecursively();
        readThreads.clear();
        host.messages.clear();
        host.singleDialogs.clear();
        host.multipleDialogs.clear();
        host.progressCaptions.clear();
        host.progressRanges.clear();
    }

    IntakeTest::HookedProperties properties;
    std::mutex lock;
    QSet<QThread*> readThreads;
    std::atomic_int reads{0};
    // Called on the reading thread with the number of the read, from 1.
    std::function<void(int read)> beforeRead;
    RepositoryInfo info;
    // 0 means the progress never cancels.
    int cancelAt = 0;
    std::atomic_int checks{0};
    int offThread = 0;
    bool askedOffThread = false;
};

TEST_F(IntakeWorkerTest, TheWindowsLoopRunsAndTheRunStoresWhatTheWindowsThreadWould)
{
    const QStringList paths = makeMany(120);
    AddFileOptions tagged;
    tagged.texts.given.tags = true;
    tagged.texts.tags = QStringLiteral("alpha;beta");
    tagged.texts.given.comments = true;
    tagged.texts.comments = QStringLiteral("given");
    const struct
    {
        const char* what;
        int repositoryFlag;
        const AddFileOptions* options;
    } cases[] = {
        {"direct", 0, nullptr},
        {"repository", 1, nullptr},
        {"repository with tags and comments", 1, &tagged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        context.repositoryFlag = c.repositoryFlag;
        // A known file and a file left out for the options: counted and told the same way.
        const QStringList sources = paths + QStringList{paths.first(), make(QStringLiteral("~skipped.pdf"))};

        const IntakeResult expected = onThisThread(sources, c.options);
        const QStringList expectedRows = stored();
        const QStringList expectedMessages = host.messages;
        const QList<QList<int>> expectedDialogs = host.multipleDialogs;
        // Neither the repeat nor the skipped file is added, so exactly 120 are.
        ASSERT_EQ(expected.added, paths.size());
        forget();

        // The first read waits for the window's timer, which fires only while its loop runs.
        std::atomic_int ticks{0};
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        beforeRead = [&](int read) {
            if (read == 1) {
                EXPECT_TRUE(waitFor([&] { return ticks > 0; }));
            }
        };
        reads = 0;
        IntakeResult result;
        EXPECT_EQ(ImportFilesToRepository(sources, c.options, info, false, &result), expected.added);
        timer.stop();
        beforeRead = {};

        EXPECT_GT(ticks, 0);
        // No read ran on this thread.
        EXPECT_FALSE(readThreads.contains(QThread::currentThread()));
        EXPECT_EQ(result.added, expected.added);
        EXPECT_EQ(result.known, expected.known);
        EXPECT_EQ(result.skipped, expected.skipped);
        EXPECT_EQ(result.skips, expected.skips);
        EXPECT_EQ(result.failed, expected.failed);
        EXPECT_EQ(result.ids, expected.ids);
        EXPECT_FALSE(result.cancelled);
        EXPECT_TRUE(StoreTest::SameLines(stored(), expectedRows));
        EXPECT_EQ(host.messages, expectedMessages);
        // A single progress whose range is the number of sources, 122.
        EXPECT_EQ(host.progressRanges, QList<int>{int(sources.size())});
        EXPECT_EQ(host.multipleDialogs, expectedDialogs);
        EXPECT_EQ(offThread, 0);
        // The window's own connection sees every row at once.
        EXPECT_EQ(count(QStringLiteral("Files")), paths.size());
        forget();
    }
}

TEST_F(IntakeWorkerTest, AddingFilesWhereTheyLieGoesOnTheWorkerToo)
{
    const QStringList paths = makeMany(40);
    // The repeated first path is known, so AddFiles reports 40.
    const QStringList given = paths + QStringList{paths.first()};
    FileIntake intake(context, nullptr, IntakeRun::Interactive());
    const IntakeResult expected = intake.addInPlace(given);
    const QStringList expectedRows = stored();
    forget();

    CTFiles record(&context);
    QList<int> ids;
    EXPECT_EQ(AddFiles(record, &ids, given), paths.size());
    EXPECT_EQ(ids, expected.ids);
    EXPECT_TRUE(StoreTest::SameLines(stored(), expectedRows));
    EXPECT_FALSE(readThreads.contains(QThread::currentThread()));
    EXPECT_EQ(host.progressRanges, QList<int>{int(given.size())});
    EXPECT_EQ(offThread, 0);
}

TEST_F(IntakeWorkerTest, CancelStopsTheRunAndKeepsWhatWasAdded)
{
    context.repositoryFlag = 1;
    const QStringList paths = makeMany(60);
    // The first check lets the first file in; the second file is read once the window has seen
    // the Cancel.
    cancelAt = 2;
    beforeRead = [&](int read) {
        if (read == 2) {
            EXPECT_TRUE(waitFor([&] { return checks.load() >= 2; }));
        }
    };
    IntakeResult result;
    const int added = ImportFilesToRepository(paths, nullptr, info, false, &result);
    EXPECT_TRUE(result.cancelled);
    // At least the first file is kept, but not every file is added.
    EXPECT_GE(added, 1);
    EXPECT_LT(added, paths.size());
    EXPECT_EQ(count(QStringLiteral("Files")), added);
    EXPECT_EQ(count(QStringLiteral("AddedFiles")), added);
    // Rows, source records and repository copies agree on the same count.
    EXPECT_EQ(QDir(info.folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), added);
    // The multiple-file dialog appears only when more than one file was added.
    EXPECT_EQ(host.multipleDialogs.size(), added > 1 ? 1 : 0);
    EXPECT_EQ(offThread, 0);

    // The sources not taken are taken by the next run, the others are known.
    cancelAt = 0;
    beforeRead = {};
    // The rerun adds only the files the cancelled run left, bringing Files to 60.
    EXPECT_EQ(ImportFilesToRepository(paths, nullptr, info, false), paths.size() - added);
    EXPECT_EQ(count(QStringLiteral("Files")), paths.size());
}

TEST_F(IntakeWorkerTest, TheWorkersQuestionsAreAnsweredOnTheWindowsThread)
{
    context.repositoryFlag = 1;
    const QString declined = make(QStringLiteral("old.twk"), "not a library");
    const QString taken = make(QStringLiteral("other.twk"), "not a library either");
    const QStringList paths = makeMany(3);
    // The first library-file question is answered Cancel and the second Ok. So 3 PDFs plus
    // other.twk are added, which makes 4.
    host.user.answers = {IStoreHost::Cancel, IStoreHost::Ok};
    EXPECT_EQ(
        ImportFilesToRepository(QStringList{declined} + paths + QStringList{taken}, nullptr, info, false), 4);
    // The questions come in source order.
    EXPECT_EQ(host.questions, (QStringList{QStringLiteral("尝试添加名为 old.twk 的库文件，您确定吗？"),
                                           QStringLiteral("尝试添加名为 other.twk 的库文件，您确定吗？")}));
    EXPECT_FALSE(askedOffThread);
    EXPECT_EQ(rows(QStringLiteral("select Name from Files where Name like '%.twk'")),
              QStringList{QStringLiteral("other.twk")});
}

TEST_F(IntakeWorkerTest, FailuresOnTheWorkerAreToldAsBefore)
{
    context.repositoryFlag = 0;
    const QStringList paths = makeMany(4);
    // The trigger makes only f0002.pdf fail to insert. The reference run below must record one
    // failure and one message.
    ASSERT_EQ(
        StoreTest::RunScript(library.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Files "
                                                          "WHEN NEW.Name = 'f0002.pdf' BEGIN SELECT "
                                                          "RAISE(ABORT, 'refused'); END;")),
        QString());
    const IntakeResult expected = onThisThread(paths, nullptr);
    const QStringList expectedMessages = host.messages;
    ASSERT_EQ(expected.failed, 1);
    ASSERT_EQ(expectedMessages.size(), 1);
    forget();

    IntakeResult result;
    EXPECT_EQ(ImportFilesToRepository(paths, nullptr, info, false, &result), 3);
    EXPECT_EQ(result.failures, expected.failures);
    EXPECT_EQ(host.messages, expectedMessages);
    // The last box shown was a warning.
    EXPECT_EQ(host.user.boxes.last().icon, IStoreHost::Warning);
    EXPECT_EQ(
        rows(QStringLiteral("select Name from Files order by Name")),
        (QStringList{QStringLiteral("f0000.pdf"), QStringLiteral("f0001.pdf"), QStringLiteral("f0003.pdf")}));
}

// A caller's open transaction would keep the worker from writing: such a run stays on the caller's
// thread, inside that transaction.
TEST_F(IntakeWorkerTest, ARunInsideTheCallersTransactionStaysOnItsThread)
{
    const QStringList paths = makeMany(2);
    {
        // While this transaction is open on the library's connection, canRun is false. The run
        // then reads on this thread, and its rows are committed with the transaction.
        SqlTransaction transaction(library.db().db());
        ASSERT_TRUE(transaction.active());
        EXPECT_FALSE(IntakeWorker::canRun(context));
        EXPECT_EQ(ImportFilesToRepository(paths, nullptr, info, false), 2);
        EXPECT_TRUE(readThreads.contains(QThread::currentThread()));
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(count(QStringLiteral("Files")), 2);
    // Once the transaction ends, the worker may run again.
    EXPECT_TRUE(IntakeWorker::canRun(context));
}

// Work for the library that arrives while a run goes waits for its end.
TEST_F(IntakeWorkerTest, WorkWaitingForTheRunGoesOnceItEnded)
{
    const QStringList paths = makeMany(2);
    make(QStringLiteral("library.twk"), "asks");
    EXPECT_FALSE(IntakeWorker::running());
    int called = 0;
    // With no run going, whenIdle calls at once.
    IntakeWorker::whenIdle(nullptr, [&] { ++called; });
    EXPECT_EQ(called, 1);

    bool runningMeanwhile = false;
    // Asked during the run: the worker counts as running, and work queued then is deferred.
    host.user.onAsk = [&](const ScriptedUserInteraction::Box&) {
        runningMeanwhile = IntakeWorker::running();
        IntakeWorker::whenIdle(nullptr, [&] { ++called; });
        return int(IStoreHost::Ok);
    };
    EXPECT_EQ(ImportFilesToRepository(QStringList{files.filePath(QStringLiteral("library.twk"))} + paths,
                                      nullptr, info, false),
              3);
    EXPECT_TRUE(runningMeanwhile);
    // The deferred work runs only when events are processed after the run.
    EXPECT_EQ(called, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(called, 2);
}

// What the window's progress showed and, once clicked, how far it showed the run when its check
// saw the click.
struct Clicks
{
    int shown = 0;
    bool clicked = false;
    // -1 until the first check after the click.
    int shownAtClick = -1;
    bool made = false;
};

class ClickedProgress : public IStoreProgress
{
public:
    explicit ClickedProgress(Clicks& clicks) : m_clicks(clicks) {}
    void setCaption(const QString&) override {}
    void setRange(int) override {}
    void setText(const QString&) override {}
    void setPos(int pos) override { m_clicks.shown = pos; }
    void step() override { ++m_clicks.shown; }
    bool cancelled() override
    {
        // Only the first check after the click records the position.
        if (m_clicks.clicked && m_clicks.shownAtClick < 0)
            m_clicks.shownAtClick = m_clicks.shown;
        return m_clicks.clicked;
    }

private:
    Clicks& m_clicks;
};

class ClickHost : public DefaultStoreHost
{
public:
    std::unique_ptr<IStoreProgress> beginProgress(const QString&, int) override
    {
        // Marks that the relay has made the window's progress through this thread's events.
        clicks.made = true;
        return std::make_unique<ClickedProgress>(clicks);
    }
    Clicks clicks;
};

TEST(JobHostRelayTest, CancelStopsTheWorkerWithinAFewFilesOfWhatTheWindowShowedWhateverWasQueued)
{
    // The updates the worker would have queued (three a file) while the window did not look.
    for (const int queued : {30, 300, 3000, 30000}) {
        SCOPED_TRACE(queued);
        ClickHost host;
        LibraryContext context;
        // The relay stands between the worker thread and the host, whose progress lives on this
        // thread.
        JobHostRelay relay(host, context);
        std::atomic_int done{0};
        std::thread worker([&] {
            {
                std::unique_ptr<IStoreProgress> progress =
                    relay.beginProgress(QStringLiteral("导入文件..."), 1000000);
                for (int file = 0; file < 1000000; ++file) {
                    progress->setText(QString::number(file));
                    progress->step();
                    if (progress->cancelled())
                        break;
                    ++done;
                }
            }
            // Called after the worker's progress has been destroyed, at the end of its scope.
            relay.workerEnded();
        });
        // Events are pumped until the relay has made the window's progress.
        ASSERT_TRUE(waitFor([&] {
            QCoreApplication::processEvents();
            return host.clicks.made;
        }));
        // The window is busy elsewhere while the worker goes on, or waits for it.
        ASSERT_TRUE(waitFor([&] { return done.load() >= queued / 3 || relay.workerWaits(); }));
        host.clicks.clicked = true;
        // Pumping events delivers the queued updates and the click until the relay reports the
        // worker ended.
        while (!relay.ended())
            QCoreApplication::processEvents();
        worker.join();
        relay.finish();
        const int shownAtClick = host.clicks.shownAtClick;
        ASSERT_GE(shownAtClick, 0);
        // The worker may pass what the window showed at the click by at most 50 files.
        EXPECT_LE(done.load() - shownAtClick, 50);
    }
}

} // namespace
