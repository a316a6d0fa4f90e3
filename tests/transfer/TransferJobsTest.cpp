// The exports and the zip import run as jobs: the window's thread serves its events while they
// go, and a cancel stops them within a few items of what the window showed.

#include "OrganiseTestSupport.h"

#include "transfer/TransferExport.h"
#include "transfer/ZipImport.h"

#include "store/intake/AddFileOptions.h"
#include "store/intake/RepositoryImport.h"
#include "store/jobs/StoreJob.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TFiles.h"

#include <QThread>
#include <QTimer>

#include <functional>

using namespace OrganiseTest;

namespace {

constexpr int kFiles = 500;

// What the progress windows of a road showed, on the window's thread.
struct Shown
{
    int items = 0;     // the newest window's position
    int mostItems = 0; // the furthest any window got
    int windows = 0;
    bool offWindowThread = false;
};

// A progress window's stand-in: it counts the items it was shown and, from item cancelAt on
// (never for 0), answers that the user cancelled.
class ShownProgress : public IStoreProgress
{
public:
    ShownProgress(Shown& shown, int cancelAt) : m_shown(shown), m_cancelAt(cancelAt) {}
    void setCaption(const QString&) override { check(); }
    void setRange(int) override { check(); }
    void setText(const QString&) override { check(); }
    void setPos(int pos) override { show(pos); }
    void step() override { show(m_shown.items + 1); }
    bool cancelled() override
    {
        check();
        return m_cancelAt > 0 && m_shown.items >= m_cancelAt;
    }

private:
    void check()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            m_shown.offWindowThread = true;
    }
    void show(int items)
    {
        check();
        m_shown.items = items;
        m_shown.mostItems = std::max(m_shown.mostItems, items);
    }

    Shown& m_shown;
    int m_cancelAt;
};

class JobHost : public RecordingHost
{
public:
    using RecordingHost::RecordingHost;
    std::unique_ptr<IStoreProgress> beginProgress(const QString&, int) override
    {
        ++shown.windows;
        shown.items = 0;
        return std::make_unique<ShownProgress>(shown, cancelAt);
    }
    Shown shown;
    int cancelAt = 0;
};

// A timer of the window's thread, and what it saw while a job went.
struct Ticks
{
    int duringJob = 0;
    int midway = 0; // while a progress window stood between its first and its last item
};

class TransferJobsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        s_root = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_root->isValid());
        // One library of many files for every case, written once.
        s_host = std::make_unique<JobHost>(s_root->path() + "/data");
        s_library = std::make_unique<TempLibrary>(*s_host, s_root->path() + "/library");
        QStringList paths;
        for (int i = 0; i < kFiles; ++i) {
            const QString path =
                s_root->path() + QStringLiteral("/sources/%1/file-%2.txt").arg(i % 20).arg(i);
            ASSERT_TRUE(WriteFile(path, QByteArray("content of ") + QByteArray::number(i)));
            paths << path;
        }
        RepositoryInfo info;
        info.context = &s_library->context;
        ASSERT_EQ(ImportFilesToRepository(paths, nullptr, info, false), kFiles);
        CTFiles lookup(&s_library->context);
        for (const QString& path : std::as_const(paths))
            s_ids << lookup.FindIDByPath(path);
        s_archive = s_root->path() + "/all.zip";
        ASSERT_TRUE(ExportSelectionToZip(s_library->context, s_ids, s_archive, {}, true).ok);
    }
    static void TearDownTestSuite()
    {
        s_library.reset();
        s_host.reset();
        s_root.reset();
        s_ids.clear();
    }

    void SetUp() override
    {
        s_host->shown = {};
        s_host->cancelAt = 0;
    }

    // Runs road while a timer of the window's thread ticks.
    Ticks tickDuring(const std::function<void()>& road)
    {
        Ticks ticks;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!StoreJob::running())
                return;
            ++ticks.duringJob;
            if (s_host->shown.items > 0 && s_host->shown.items < kFiles - 1)
                ++ticks.midway;
        });
        timer.start();
        road();
        return ticks;
    }

    struct Road
    {
        const char* name;
        // Runs the road into the scratch folder; true when it went as a whole.
        std::function<bool(TransferJobsTest& test)> run;
    };
    static std::vector<Road> roads()
    {
        return {
            {"export to a folder",
             [](TransferJobsTest& test) {
                 return ExportSelectionToFolder(s_library->context, s_ids, test.scratch() + "/out")
                            .exported == kFiles;
             }},
            {"export to a zip archive",
             [](TransferJobsTest& test) {
                 return ExportSelectionToZip(s_library->context, s_ids, test.scratch() + "/out.zip", {}, true)
                            .exported == kFiles;
             }},
            {"the library archive's export",
             [](TransferJobsTest& test) {
                 return ExportLibraryFilesToZip(s_library->context, s_ids, test.scratch() + "/library.zip",
                                                test.scratch(), {})
                            .exported == kFiles;
             }},
            {"zip import",
             [](TransferJobsTest& test) {
                 TempLibrary target(*s_host, test.scratch() + "/target");
                 RepositoryInfo info;
                 info.context = &target.context;
                 ZipImportResult result;
                 ImportZipIntoLibrary(AddFileOptions(), info, s_archive, {}, &result);
                 return result.added == kFiles;
             }},
        };
    }

    QString scratch() const { return scratchDir->path(); }

    std::unique_ptr<QTemporaryDir> scratchDir;
    static std::unique_ptr<QTemporaryDir> s_root;
    static std::unique_ptr<JobHost> s_host;
    static std::unique_ptr<TempLibrary> s_library;
    static QList<int> s_ids;
    static QString s_archive;
};

std::unique_ptr<QTemporaryDir> TransferJobsTest::s_root;
std::unique_ptr<JobHost> TransferJobsTest::s_host;
std::unique_ptr<TempLibrary> TransferJobsTest::s_library;
QList<int> TransferJobsTest::s_ids;
QString TransferJobsTest::s_archive;

TEST_F(TransferJobsTest, TheWindowsThreadServesItsEventsWhileTheRoadRuns)
{
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        scratchDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(scratchDir->isValid());
        s_host->shown = {};
        bool whole = false;
        const Ticks ticks = tickDuring([&] { whole = road.run(*this); });
        EXPECT_TRUE(whole);
        EXPECT_FALSE(s_host->shown.offWindowThread);
        // The timer went on while the progress window stood midway: the window was not held.
        EXPECT_GT(ticks.midway, 0);
        EXPECT_TRUE(s_host->messages.isEmpty()) << s_host->messages.join('\n').toStdString();
        s_host->messages.clear();
    }
}

TEST_F(TransferJobsTest, CancelStopsTheRoadWithinAFewItemsOfWhatTheWindowShowed)
{
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        scratchDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(scratchDir->isValid());
        s_host->shown = {};
        s_host->cancelAt = kFiles / 4;
        EXPECT_FALSE(road.run(*this));
        EXPECT_GE(s_host->shown.windows, 1);
        // The worker is at most a few items ahead of the window when the cancel is seen.
        EXPECT_LE(s_host->shown.mostItems, kFiles / 4 + 50);
        EXPECT_FALSE(StoreJob::running());
        s_host->messages.clear();
    }
}

} // namespace
