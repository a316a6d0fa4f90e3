// Opens a generated library of 100,000 files (or the count given as the first argument) in a
// library view and prints: the time to the first screen of the list, the time to scroll through
// it page by page with the slowest step, and the peak memory. Goals: first screen under 0.5 s,
// no scroll step over 50 ms, under 300 MB.

#include "BrowserHost.h"
#include "DocumentFileList.h"
#include "LibraryDoc.h"
#include "LibraryView.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/RowLoading.h"

#include "CommandRouter.h"
#include "PdfComponentRegistry.h"
#include "store/properties/readers/DocumentPropertyAccess.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/IDData.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TableRows.h"
#include "store/ui/ProgramStoreHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class BenchHost : public DefaultStoreHost
{
public:
    explicit BenchHost(const QString& folder) : m_folder(folder) {}
    QString dataFolder(const QString& sub) override
    {
        const QString folder = m_folder + "/data/" + sub;
        QDir().mkpath(folder);
        return folder.endsWith('/') ? folder : folder + '/';
    }

private:
    QString m_folder;
};

void Generate(const QString& path, int files)
{
    CLibraryDatabase db;
    if (!db.Open(path))
        std::exit(1);
    db.Execute("begin");
    for (int t = 1; t <= 50; ++t)
        db.Execute(QStringLiteral("insert into Tags (idTag, Name) values (%1, 'tag %1')").arg(1000 + t));
    for (int c = 1; c <= 20; ++c)
        db.Execute(QStringLiteral("insert into Collections (idCollection, Name) values (%1, 'collection %1')")
                       .arg(1000 + c));
    for (int i = 1; i <= files; ++i) {
        db.Execute(QStringLiteral(
                       "insert into Files (idFile, Path, Name, SizeHi, SizeLo, CreatedHi, CreatedLo, "
                       "ModifiedHi, ModifiedLo, AccessedHi, AccessedLo, Attributes, Title, Subject, "
                       "Author, Category, Comments, AddedHi, AddedLo, TarnFlags, FExtensions_idFExtension) "
                       "values (%1, '/srv/library/folder %2/document %1.pdf', 'document %1.pdf', 0, %3, "
                       "31000000, %4, 31000100, %4, 31000200, %4, 32, 'Title %1', 'Subject %2', "
                       "'Author %5', '', '', 31000300, %4, 0, 1)")
                       .arg(i)
                       .arg(i % 100)
                       .arg(1000 + i * 37 % 100000)
                       .arg(i * 7919)
                       .arg(i % 300));
        db.Execute(QStringLiteral("insert into Files_has_Tags values (%1, %2)").arg(i).arg(1001 + i % 50));
        if (i % 3 == 0)
            db.Execute(QStringLiteral("insert into Collections_has_Files values (%1, %2)")
                           .arg(1001 + i % 20)
                           .arg(i));
    }
    db.Execute("commit");
    db.Close();
}

// The thread's own processor time: steadier than the wall clock on a loaded machine.
double ThreadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

long PeakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct ScrollFigures
{
    double totalMs = 0;
    double slowestMs = 0;
    int steps = 0;
};

ScrollFigures ScrollThrough(QAbstractItemView* view, int stepLimit)
{
    ScrollFigures figures;
    QScrollBar* bar = view->verticalScrollBar();
    QElapsedTimer all;
    all.start();
    while (bar->value() < bar->maximum() && figures.steps < stepLimit) {
        QElapsedTimer step;
        step.start();
        bar->setValue(bar->value() + bar->pageStep());
        view->viewport()->repaint();
        QApplication::processEvents();
        figures.slowestMs = qMax(figures.slowestMs, step.nsecsElapsed() / 1e6);
        ++figures.steps;
    }
    figures.totalMs = all.nsecsElapsed() / 1e6;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    BenchHost host(dir.path());
    SetStoreHost(&host);
    DocumentPropertyAccess properties;
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                   [] { return std::make_unique<QObject>(); });
    const QString path = dir.path() + "/Bench.twk";

    QElapsedTimer timer;
    timer.start();
    Generate(path, files);
    std::printf("generated %d files in %.1f s\n", files, timer.nsecsElapsed() / 1e9);

    timer.restart();
    {
        CLibraryDoc probe(path, host, properties); // the first open of a library adds the list's index
    }
    std::printf("first open of the generated library: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    if (qEnvironmentVariableIsSet("PELLAM_BENCH_SPLIT")) {
        CLibraryDoc probe(path, host, properties);
        QElapsedTimer fill;
        fill.start();
        const double cpuBefore = ThreadCpuMs();
        FillFileEntries(probe, FileListFilter());
        std::printf("  a first fill of the rows alone: %.0f ms (processor %.0f ms)\n",
                    fill.nsecsElapsed() / 1e6, ThreadCpuMs() - cpuBefore);
        CLibraryDoc cold(path, host, properties);
        CSelectBuilder builder;
        ComposeFileListQuery(builder, FileListFilter(), cold.Context());
        fill.restart();
        const double cpuStatement = ThreadCpuMs();
        // Ids and the tags text, through the store's row walk.
        CIDData listed;
        AppendIdNameRows(
            &cold.Database(), [&] { return builder.Build(); }, listed);
        const int rows =
            int(std::count_if(listed.ids.cbegin(), listed.ids.cend(), [](int id) { return id > 0; }));
        std::printf("  the list statement alone on a new connection: %.0f ms (processor %.0f ms, %d rows)\n",
                    fill.nsecsElapsed() / 1e6, ThreadCpuMs() - cpuStatement, rows);
    }
    timer.restart();
    const double cpuOpening = ThreadCpuMs();
    auto doc = std::make_unique<CLibraryDoc>(path, host, properties);
    std::printf("  opening the library again: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    struct ViewHost : IBrowserHost
    {
        CommandRouter router;
        CommandRouter& commandRouter() override { return router; }
    } viewHost;
    auto window = std::make_unique<QMainWindow>();
    auto* view = new CLibraryView(doc.get(), viewHost, window.get());
    if (!view->Create())
        return 1;
    const double created = timer.nsecsElapsed() / 1e6;
    window->setCentralWidget(view);
    window->resize(1280, 800);
    window->show();
    const double shown = timer.nsecsElapsed() / 1e6;
    view->InitialUpdate();
    const double updated = timer.nsecsElapsed() / 1e6;
    QTableView* details = view->FileList()->DetailsView();
    QApplication::processEvents();
    const double laidOut = timer.nsecsElapsed() / 1e6;
    details->viewport()->repaint();
    std::printf("  view made %.0f ms, shown %.0f ms, list loaded %.0f ms, laid out %.0f ms\n", created, shown,
                updated, laidOut);
    const double firstScreen = timer.nsecsElapsed() / 1e6;
    std::printf(
        "first screen (open, list query, first rows painted): %.0f ms (processor %.0f ms)  [goal < 500 ms]\n",
        firstScreen, ThreadCpuMs() - cpuOpening);
    // "first" as the second argument stops here (for profiling the opening alone).
    if (argc > 2 && QByteArray(argv[2]) == "first")
        return 0;

    timer.restart();
    view->RefreshLibraryView();
    details->viewport()->repaint();
    std::printf("reload of the list (refresh): %.0f ms\n", timer.nsecsElapsed() / 1e6);

    timer.restart();
    FillFileEntries(*doc, FileListFilter());
    std::printf("  of which the list query: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    view->RefreshLibraryView();
    double slowestRange = 0;
    for (int first = 0; first < files; first += files / 20) {
        QElapsedTimer range;
        range.start();
        RowLoading::LoadRows(*doc, first, first + 39);
        slowestRange = qMax(slowestRange, range.nsecsElapsed() / 1e6);
    }
    std::printf("  slowest load of 40 rows: %.1f ms\n", slowestRange);
    view->RefreshLibraryView();

    const ScrollFigures table = ScrollThrough(details, 1000000);
    std::printf(
        "details view: %d page steps through the list in %.0f ms, slowest step %.1f ms  [goal < 50 ms]\n",
        table.steps, table.totalMs, table.slowestMs);

    for (int mode : {CLibraryView::Icons, CLibraryView::Thumbnails}) {
        timer.restart();
        view->SetViewMode(mode);
        view->RefreshLibraryView();
        QAbstractItemView* current = view->FileList()->CurrentView();
        QApplication::processEvents();
        current->viewport()->repaint();
        std::printf("%s view: first screen %.0f ms\n", mode == CLibraryView::Icons ? "icons" : "thumbnails",
                    timer.nsecsElapsed() / 1e6);
        // The icon views lay out every row; a few hundred pages show the step cost.
        const ScrollFigures icons = ScrollThrough(current, 300);
        std::printf("  %d page steps in %.0f ms, slowest step %.1f ms\n", icons.steps, icons.totalMs,
                    icons.slowestMs);
    }
    std::printf("peak memory: %ld MB  [goal < 300 MB]\n", PeakMegabytes());
    window.reset();
    doc.reset();
    SetStoreHost(nullptr);
    return 0;
}
