// The file list over generated libraries of 10,000, 100,000 and 1,000,000 files (each size in a
// process of its own; a size given as the first argument runs that size alone). For each size it
// prints the first screen (opening, the list query, the first rows painted; median of three), the
// floor it is measured against (the sqlite3 shell running the list's whole statement on the same
// library, median of three), the slowest step of a scroll through the whole list a screen at a
// time (the model asked for every cell in view at each step, one step in 50 painted), and the peak
// memory after that scroll. Goals: at 1,000,000 files a first screen under
// 1 s, no step over 50 ms and under 400 MB; at 100,000 files the first screen within 1.0x of the
// floor. Generated libraries are kept under /tmp by size, so that runs after the first are quick;
// at 1,000,000 files the floor is run once.
// The scroll's goal is also read from the window thread's own processor time (under 25 ms in any
// step), on a quiet machine and with every core busy:
//
//   bench_browser_filelist [N [first|busy]]   (busy: one busy loop per core in other processes)

#include "BenchBusyCores.h"
#include "BenchLibraryCache.h"
#include "BenchStoreHost.h"
#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/filelist/FileListModel.h"
#include "browser/filelist/FileListReadAhead.h"
#include "browser/window/LibraryView.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/RowLoading.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "command/CommandRouter.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/IDData.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TableRows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void Generate(const QString& path, int files)
{
    CLibraryDatabase db;
    if (!db.Open(path))
        std::exit(1);
    db.db().Execute("begin");
    for (int t = 1; t <= 50; ++t)
        db.db().Execute(QStringLiteral("insert into Tags (idTag, Name) values (%1, 'tag %1')").arg(1000 + t));
    for (int c = 1; c <= 20; ++c)
        db.db().Execute(
            QStringLiteral("insert into Collections (idCollection, Name) values (%1, 'collection %1')")
                .arg(1000 + c));
    for (int i = 1; i <= files; ++i) {
        db.db().Execute(
            QStringLiteral(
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
        db.db().Execute(
            QStringLiteral("insert into Files_has_Tags values (%1, %2)").arg(i).arg(1001 + i % 50));
        if (i % 3 == 0)
            db.db().Execute(QStringLiteral("insert into Collections_has_Files values (%1, %2)")
                                .arg(1001 + i % 20)
                                .arg(i));
    }
    db.db().Execute("commit");
    db.Close();
}

// Where the generated libraries are kept: PELLAM_BENCH_DATA, so that runs beside each other need
// not share (or delete) one library, else /tmp/pellam-bench-filelist.
QString BenchDataFolder()
{
    const QString chosen = qEnvironmentVariable("PELLAM_BENCH_DATA");
    return chosen.isEmpty() ? QStringLiteral("/tmp/pellam-bench-filelist") : chosen;
}

// The generated library of this size, made once and kept; a run cut short leaves no library.
QString CachedLibrary(int files)
{
    QElapsedTimer timer;
    timer.start();
    bool made = false;
    const QString path = CachedBenchLibrary(BenchDataFolder(), QStringLiteral("files-%1-v1.twk").arg(files),
                                            [&](const QString& out) {
                                                Generate(out, files);
                                                made = true;
                                            });
    if (made)
        std::printf("generated %d files in %.1f s (kept as %s)\n", files, timer.nsecsElapsed() / 1e9,
                    qPrintable(path));
    return path;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The sqlite3 shell running the list's whole statement on the library, its rows thrown away.
double ShellFloorMs(const QString& path, const QString& statement)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {path, statement});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0) {
        std::printf("the sqlite3 shell failed: %s\n", shell.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

// The thread's own processor time: steadier than the wall clock on a loaded machine.
double ThreadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Where the UI thread's wall time went besides its processor: waiting for a processor that other
// work held (the kernel's run-queue delay), blocking waits (locks, reads), and page reads from disc.
struct ThreadWaits
{
    double runQueueMs = 0;
    long blocked = 0;
    long preempted = 0;
    long diskFaults = 0;
    double userMs = 0;
    double systemMs = 0;

    static ThreadWaits Now()
    {
        ThreadWaits waits;
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            waits.runQueueMs = stat.readAll().split(' ').value(1).toDouble() / 1e6;
        struct rusage usage = {};
        getrusage(RUSAGE_THREAD, &usage);
        waits.blocked = usage.ru_nvcsw;
        waits.preempted = usage.ru_nivcsw;
        waits.diskFaults = usage.ru_majflt;
        waits.userMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
        waits.systemMs = usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
        return waits;
    }
    QString Since(const ThreadWaits& before) const
    {
        return QStringLiteral("waited %1 ms for a processor, %2 blocking waits, %3 preemptions, %4 disc "
                              "reads; ran %5 ms in the program, %6 ms in the kernel")
            .arg(runQueueMs - before.runQueueMs, 0, 'f', 0)
            .arg(blocked - before.blocked)
            .arg(preempted - before.preempted)
            .arg(diskFaults - before.diskFaults)
            .arg(userMs - before.userMs, 0, 'f', 1)
            .arg(systemMs - before.systemMs, 0, 'f', 1);
    }
};

// Processor time of the ended child processes (the sqlite3 shell).
double ChildrenCpuMs()
{
    struct rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long PeakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A line of /proc/self/status in megabytes ("RssAnon", "RssFile"): the memory of the process's
// own and of mapped files (the library's pages that SQLite maps count there).
long StatusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Runs this program once per size and gathers each run's figures into one table.
int RunEverySize(const char* program)
{
    struct Goal
    {
        int files;
        const char* note;
    };
    const Goal sizes[] = {{10000, ""},
                          {100000, "first screen <= 1.0x floor"},
                          {1000000, "first < 1000 ms, step < 50 ms, peak < 400 MB"}};
    QStringList table;
    for (const Goal& size : sizes) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QString::fromLocal8Bit(program), {QString::number(size.files)});
        run.waitForFinished(-1);
        const QString output = QString::fromLocal8Bit(run.readAllStandardOutput());
        std::printf("%s", qPrintable(output));
        std::fflush(stdout);
        const QRegularExpressionMatch result =
            QRegularExpression(QStringLiteral("^RESULT (.*)$"), QRegularExpression::MultilineOption)
                .match(output);
        table << (result.hasMatch() ? result.captured(1) : QStringLiteral("%1 failed").arg(size.files)) +
                     QStringLiteral("   ") + QString::fromLatin1(size.note);
    }
    // first: the window's first screen; list: the same without making the panes.
    std::printf("\n%9s %7s %7s %9s %6s %6s %10s %9s   goal\n", "files", "first", "list", "floor ms", "ratio",
                "list", "worst ms", "peak MB");
    for (const QString& line : table)
        std::printf("%s\n", qPrintable(line));
    return 0;
}

struct ScrollFigures
{
    double totalMs = 0;
    double slowestMs = 0;
    double slowestCpuMs = 0;
    // The processor time of the slowest step itself, and the step that took the most processor.
    double slowestStepCpuMs = 0;
    int mostCpuStep = 0;
    double slowestPaintedMs = 0;
    QString slowestWaits;
    QString mostCpuWaits;
    int slowestStep = 0;
    double slowestAtMs = 0; // since the scroll began
    int steps = 0;
};

// The cells a details view shows now, asked of the model as a paint asks for them.
void AskVisibleCells(QAbstractItemView* view)
{
    QAbstractItemModel* model = view->model();
    const int first = view->indexAt(QPoint(1, 1)).row();
    int last = view->indexAt(QPoint(1, view->viewport()->height() - 2)).row();
    if (first < 0)
        return;
    if (last < 0)
        last = model->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            model->data(model->index(row, column), Qt::DisplayRole);
        model->data(model->index(row, 0), Qt::DecorationRole);
    }
}

// Screen-sized steps down the list. A step asks the model for every cell in view; one step in
// paintEvery also paints the view (the drawing itself costs the same at any list size, and
// painting every step of a million rows would take most of an hour on a loaded machine).
ScrollFigures ScrollThrough(QAbstractItemView* view, int stepLimit, int paintEvery)
{
    ScrollFigures figures;
    QScrollBar* bar = view->verticalScrollBar();
    QElapsedTimer all;
    all.start();
    while (bar->value() < bar->maximum() && figures.steps < stepLimit) {
        QElapsedTimer step;
        step.start();
        const double cpu = ThreadCpuMs();
        const ThreadWaits waits = ThreadWaits::Now();
        bar->setValue(bar->value() + bar->pageStep());
        const bool paint = figures.steps % paintEvery == 0;
        // Events are handled on painted steps only: handling them paints the view.
        if (paint) {
            view->viewport()->repaint();
            QApplication::processEvents();
        } else {
            AskVisibleCells(view);
        }
        const double ms = step.nsecsElapsed() / 1e6;
        const double stepCpu = ThreadCpuMs() - cpu;
        if (ms > figures.slowestMs) {
            figures.slowestWaits = ThreadWaits::Now().Since(waits);
            figures.slowestStepCpuMs = stepCpu;
            figures.slowestStep = figures.steps;
            figures.slowestAtMs = all.nsecsElapsed() / 1e6;
        }
        figures.slowestMs = qMax(figures.slowestMs, ms);
        if (stepCpu > figures.slowestCpuMs) {
            figures.slowestCpuMs = stepCpu;
            figures.mostCpuStep = figures.steps;
            figures.mostCpuWaits = ThreadWaits::Now().Since(waits);
        }
        if (paint)
            figures.slowestPaintedMs = qMax(figures.slowestPaintedMs, ms);
        ++figures.steps;
    }
    figures.totalMs = all.nsecsElapsed() / 1e6;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    // Each line as it is made, also into a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2)
        return RunEverySize(argv[0]);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int files = std::atoi(argv[1]);
    const bool busy = argc > 2 && QByteArray(argv[2]) == "busy";
    QTemporaryDir dir;
    BenchHost host(dir.path());
    DocumentPropertyAccess properties;
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                   [] { return std::make_unique<QObject>(); });
    const QString path = CachedLibrary(files);

    QElapsedTimer timer;
    timer.start();
    QString statement;
    {
        CLibraryDoc probe(path, host, properties); // the first open of a library adds the list's indexes
        CSelectBuilder builder;
        ComposeFileListQuery(builder, FileListFilter(), probe.Context());
        // The shell knows no collation of the programs: its floor reads the names in the order of
        // their bytes through the index on lower(Name), as the list read them before it sorted them.
        statement = builder.Build().text();
        statement.replace(QStringLiteral("Files.Name collate PELLAM_NAMES asc, Files.idFile asc"),
                          QStringLiteral("lower(Files.Name) asc"));
    }
    std::printf("%d files: opening the library once: %.0f ms\n", files, timer.nsecsElapsed() / 1e6);
    BusyCores busyCores;
    if (busy)
        busyCores.Start();
    if (qEnvironmentVariableIsSet("PELLAM_BENCH_SPLIT")) {
        CLibraryDoc probe(path, host, properties);
        QElapsedTimer fill;
        fill.start();
        const double cpuBefore = ThreadCpuMs();
        FillFileEntries(probe, FileListFilter());
        std::printf("  reading the list's ids alone: %.0f ms (processor %.0f ms)\n",
                    fill.nsecsElapsed() / 1e6, ThreadCpuMs() - cpuBefore);
        CLibraryDoc cold(path, host, properties);
        fill.restart();
        const double cpuStatement = ThreadCpuMs();
        // Ids and the tags text, through the store's row walk.
        CIDData listed;
        AppendIdNameRows(
            &cold.Database(), [&] { return statement; }, listed);
        const int rows =
            int(std::count_if(listed.ids.cbegin(), listed.ids.cend(), [](int id) { return id > 0; }));
        std::printf("  the whole list statement in the process: %.0f ms (processor %.0f ms, %d rows)\n",
                    fill.nsecsElapsed() / 1e6, ThreadCpuMs() - cpuStatement, rows);
    }

    // Floor and first screen in turn, as the machine drifts.
    std::vector<double> floors;
    std::vector<double> floorCpus;
    std::vector<double> firsts;
    // The same without the panes' own queries, which are made with the view.
    std::vector<double> listFirsts;
    struct ViewHost : IBrowserHost
    {
        CommandRouter router;
        CommandRouter& commandRouter() override { return router; }
    } viewHost;
    std::unique_ptr<CLibraryDoc> doc;
    std::unique_ptr<QMainWindow> window;
    CLibraryView* view = nullptr;
    for (int run = 0; run < 3; ++run) {
        const double childCpu = ChildrenCpuMs();
        // At a million files the shell takes a quarter of a minute: its first run is the floor there.
        floors.push_back(files > 100000 && run > 0 ? floors.front() : ShellFloorMs(path, statement));
        floorCpus.push_back(files > 100000 && run > 0 ? floorCpus.front() : ChildrenCpuMs() - childCpu);
        window.reset();
        doc.reset();
        timer.restart();
        const double cpuOpening = ThreadCpuMs();
        const ThreadWaits waits = ThreadWaits::Now();
        doc = std::make_unique<CLibraryDoc>(path, host, properties);
        const double opened = timer.nsecsElapsed() / 1e6;
        const double cpuOpened = ThreadCpuMs();
        window = std::make_unique<QMainWindow>();
        view = new CLibraryView(doc.get(), viewHost, window.get());
        if (!view->Create())
            return 1;
        const double created = timer.nsecsElapsed() / 1e6;
        const double cpuPanes = ThreadCpuMs() - cpuOpened;
        window->setCentralWidget(view);
        window->resize(1280, 800);
        window->show();
        const double shown = timer.nsecsElapsed() / 1e6;
        view->InitialUpdate();
        const double updated = timer.nsecsElapsed() / 1e6;
        QApplication::processEvents();
        view->FileList()->DetailsView()->viewport()->repaint();
        firsts.push_back(timer.nsecsElapsed() / 1e6);
        listFirsts.push_back(firsts.back() - (created - opened));
        const double cpuAll = ThreadCpuMs() - cpuOpening;
        const QString waited = ThreadWaits::Now().Since(waits);
        std::printf(
            "  first screen %.0f ms (processor %.0f ms, without the panes %.0f ms): opened %.0f, view and "
            "panes made %.0f, shown %.0f, list loaded %.0f; floor %.0f ms (processor %.0f ms)\n    the "
            "window's thread %s\n",
            firsts.back(), cpuAll, cpuAll - cpuPanes, opened, created, shown, updated, floors.back(),
            floorCpus.back(), qPrintable(waited));
    }
    const double firstScreen = Median(firsts);
    const double listFirst = Median(listFirsts);
    const double floor = Median(floors);
    if (floor > 0)
        std::printf("first screen: %.0f ms, without making the panes %.0f ms; floor (sqlite3 shell, whole "
                    "statement) %.0f ms: %.2fx, %.2fx\n",
                    firstScreen, listFirst, floor, firstScreen / floor, listFirst / floor);
    else // the shell floor is not run at this size
        std::printf("first screen: %.0f ms, without making the panes %.0f ms\n", firstScreen, listFirst);
    // "first" as the second argument stops here (for profiling the opening alone).
    if (argc > 2 && QByteArray(argv[2]) == "first")
        return 0;

    QTableView* details = view->FileList()->DetailsView();
    const ScrollFigures table = ScrollThrough(details, 10000000, 50);
    const long peakAfterScroll = PeakMegabytes();
    std::printf("details view: %d screens scrolled in %.0f ms, slowest step %.1f ms (processor %.1f ms), "
                "slowest painted step %.1f ms; peak memory %ld MB (now %ld MB own, %ld MB of mapped files)\n"
                "  in the slowest step (step %d, %.0f ms after the scroll began) the window's thread %s\n",
                table.steps, table.totalMs, table.slowestMs, table.slowestCpuMs, table.slowestPaintedMs,
                peakAfterScroll, StatusMegabytes("RssAnon"), StatusMegabytes("RssFile"), table.slowestStep,
                table.slowestAtMs, qPrintable(table.slowestWaits));
    std::printf("SCROLL%s: slowest step %.1f ms wall, %.1f ms of it the window thread's processor; most "
                "processor in one step %.1f ms (step %d)  [goal < 25 ms processor]\n",
                busy ? " (cores busy)" : "", table.slowestMs, table.slowestStepCpuMs, table.slowestCpuMs,
                table.mostCpuStep);
    std::printf("  in the step with the most processor the window's thread %s\n",
                qPrintable(table.mostCpuWaits));
    const FileListModel* model = view->FileList()->Model();
    std::printf("  pages read on the window thread %d, read ahead by the worker %d\n", model->ReadsHere(),
                model->ReadAhead() ? model->ReadAhead()->PagesRead() : 0);
    const double ratio = floor > 0 ? firstScreen / floor : 0;
    const double listRatio = floor > 0 ? listFirst / floor : 0;
    std::printf("RESULT %9d %7.0f %7.0f %9.0f %6.2f %6.2f %10.1f %9ld\n", files, firstScreen, listFirst,
                floor, ratio, listRatio, table.slowestMs, peakAfterScroll);

    timer.restart();
    view->RefreshLibraryView();
    details->viewport()->repaint();
    std::printf("reload of the list (refresh): %.0f ms\n", timer.nsecsElapsed() / 1e6);
    double slowestRange = 0;
    for (int first = 0; first < files; first += files / 20) {
        QElapsedTimer range;
        range.start();
        RowLoading::LoadRows(*doc, first, first + 39);
        slowestRange = qMax(slowestRange, range.nsecsElapsed() / 1e6);
    }
    std::printf("  slowest load of 40 rows: %.1f ms\n", slowestRange);

    // The icon views lay out every row, which takes minutes at a million rows: only on request there.
    if (files > 100000 && !qEnvironmentVariableIsSet("PELLAM_BENCH_ICONS")) {
        window.reset();
        doc.reset();
        return 0;
    }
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
        const ScrollFigures icons = ScrollThrough(current, 300, 1);
        std::printf("  %d page steps in %.0f ms, slowest step %.1f ms\n", icons.steps, icons.totalMs,
                    icons.slowestMs);
    }
    std::printf("peak memory with the icon views: %ld MB\n", PeakMegabytes());
    window.reset();
    doc.reset();
    return 0;
}
