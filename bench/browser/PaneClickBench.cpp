// Opens a generated library of 100,000 files (or the count given as the first argument) in a
// library view with its panes and prints, for a click in each pane (a collection, a browser
// value, a tag, match-all), the time until the narrowed list's first screen is painted and the time
// until the panes' values and counts are shown. Goal: under 0.3 s each click. The panes' values
// are printed beside their floor: the cheapest bare SQLite statements that give the same rows, on
// a connection of their own to the same file.
//
//   bench_browser_panes [N] [busy]   (busy: one busy loop per core in other processes meanwhile)

#include "BenchBusyCores.h"
#include "BenchLibraryCache.h"
#include "BenchStoreHost.h"
#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/filelist/DocumentFileList.h"
#include "browser/panes/BrowserPanel.h"
#include "browser/panes/CollectionPanel.h"
#include "browser/panes/LibraryPanes.h"
#include "browser/panes/TagsPanel.h"
#include "browser/window/LibraryView.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "command/CommandRouter.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/tables/PaneQueries.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Files with 300 authors, 12 categories, 50 tags (one or two a file) and 20 collections.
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
            QStringLiteral(
                "insert into Collections (idCollection, Name, idParentCollection) values (%1, 'c %1', -1)")
                .arg(1000 + c));
    for (int i = 1; i <= files; ++i) {
        db.db().Execute(
            QStringLiteral("insert into Files (idFile, Path, Name, Title, Subject, Author, Category, "
                           "Created_TmStmp, Modified_TmStmp, FExtensions_idFExtension, TarnFlags) values "
                           "(%1, '/srv/l/%2/d %1.pdf', 'd %1.pdf', 'T %1', 'S %2', 'A %3', 'K %4', "
                           "'20%5-0%6-1%4 10:00:00', '20%5-0%6-1%4 10:00:00', 1, 0)")
                .arg(i)
                .arg(i % 100)
                .arg(i % 300)
                .arg(i % 10)
                .arg(10 + i % 15)
                .arg(1 + i % 9));
        db.db().Execute(
            QStringLiteral("insert into Files_has_Tags values (%1, %2)").arg(i).arg(1001 + i % 50));
        if (i % 2 == 0) // a second tag, never the first one again
            db.db().Execute(QStringLiteral("insert into Files_has_Tags values (%1, %2)")
                                .arg(i)
                                .arg(1001 + (i % 50 + 1 + (i / 2) % 49) % 50));
        if (i % 3 == 0)
            db.db().Execute(QStringLiteral("insert into Collections_has_Files values (%1, %2)")
                                .arg(1001 + i % 20)
                                .arg(i));
    }
    db.db().Execute("commit");
    db.Close();
}

struct Floor
{
    double browser = 0;
    double tags = 0;
};

// The four columns a new pane shows (categories, subjects, authors, file types), each value by
// one seek in its index, and each tag's links counted by their index range without the checks
// of the links' values. Median of three.
Floor PaneValuesFloor(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::exit(1);
    auto run = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            std::exit(1);
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            bytes += size_t(sqlite3_column_bytes(statement, 0));
        sqlite3_finalize(statement);
        return bytes;
    };
    const char* const browser[] = {
        "with recursive V(v) as (select min(Category) from Files union all select (select min(Category) from "
        "Files where Category > V.v) from V where V.v is not null) select v from V",
        "with recursive V(v) as (select min(Subject) from Files union all select (select min(Subject) from "
        "Files where Subject > V.v) from V where V.v is not null) select v from V",
        "with recursive V(v) as (select min(Author) from Files union all select (select min(Author) from "
        "Files where Author > V.v) from V where V.v is not null) select v from V",
        "select Name from FExtensions where exists (select 1 from Files where FExtensions_idFExtension = "
        "idFExtension)",
    };
    std::vector<double> browserRuns, tagRuns;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        for (const char* sql : browser)
            run(sql);
        browserRuns.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        run("select Name, (select count(*) from Files_has_Tags where Tags_idTag = idTag) from Tags");
        tagRuns.push_back(t.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    std::sort(browserRuns.begin(), browserRuns.end());
    std::sort(tagRuns.begin(), tagRuns.end());
    return {browserRuns[1], tagRuns[1]};
}

} // namespace

int main(int argc, char** argv)
{
    // Each line as it is made, also into a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const bool busy = argc > 2 && std::strcmp(argv[2], "busy") == 0;
    QTemporaryDir dir;
    BenchHost host(dir.path());
    DocumentPropertyAccess properties;
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                   [] { return std::make_unique<QObject>(); });
    // Generated libraries are kept under /tmp by size (a million files take minutes to make); a
    // run cut short leaves no library.
    QElapsedTimer timer;
    timer.start();
    const QString path = CachedBenchLibrary(
        QStringLiteral("/tmp/pellam-bench-panes"), QStringLiteral("panes-%1-v1.twk").arg(files),
        [&](const QString& out) {
            Generate(out, files);
            std::printf("generated %d files in %.1f s\n", files, timer.nsecsElapsed() / 1e9);
        });
    {
        CLibraryDoc probe(path, host, properties);
    }
    BusyCores busyCores;
    if (busy)
        busyCores.Start();

    auto doc = std::make_unique<CLibraryDoc>(path, host, properties);
    struct ViewHost : IBrowserHost
    {
        CommandRouter router;
        CommandRouter& commandRouter() override { return router; }
    } viewHost;
    auto window = std::make_unique<QMainWindow>();
    timer.restart();
    auto* view = new CLibraryView(doc.get(), viewHost, window.get());
    if (!view->Create())
        return 1;
    window->setCentralWidget(view);
    window->resize(1280, 800);
    window->show();
    view->InitialUpdate();
    QApplication::processEvents();
    std::printf("window with panes, first screen: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    LibraryPanes* panes = view->PaneSet();
    QTableView* details = view->FileList()->DetailsView();
    // The panes read on a worker: the time until their values and counts are shown.
    auto waitPanes = [&] {
        QElapsedTimer t;
        t.start();
        while (panes->Browser()->Loading() || panes->Tags()->Loading()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return t.nsecsElapsed() / 1e6;
    };
    const double firstPanes = waitPanes();
    std::printf("  the panes' values and counts %.0f ms later (worker, the window stays usable)\n",
                firstPanes);

    double slowest = 0;
    double slowestClickPanes = 0; // the panes' values and counts of the slowest click
    double slowestPanes = firstPanes;
    auto measure = [&](const char* what, const std::function<void()>& click) {
        QElapsedTimer t;
        t.start();
        click();
        QApplication::processEvents();
        details->viewport()->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        const double panesMs = ms + waitPanes();
        if (ms > slowest)
            slowestClickPanes = panesMs;
        slowest = std::max(slowest, ms);
        slowestPanes = std::max(slowestPanes, panesMs);
        std::printf("%-44s %6.0f ms, %6d files listed  [goal < 300 ms]; panes done at %.0f ms\n", what, ms,
                    doc->EntryCount(), panesMs);
    };
    // Where the time of a refresh goes: the two panes' values and counts, the list, its first screen.
    std::vector<double> paneValues, browserValues, tagValues;
    auto breakdown = [&](const char* what) {
        CLibraryView::Panes& hooks = view->PaneHooks();
        QElapsedTimer t;
        t.start();
        hooks.refreshBrowser();
        const double browser = t.nsecsElapsed() / 1e6 + waitPanes();
        t.restart();
        hooks.refreshTags();
        const double tags = t.nsecsElapsed() / 1e6 + waitPanes();
        slowestPanes = std::max({slowestPanes, browser, tags});
        paneValues.push_back(browser + tags);
        browserValues.push_back(browser);
        tagValues.push_back(tags);
        t.restart();
        view->LoadFileList();
        const double list = t.nsecsElapsed() / 1e6;
        t.restart();
        QApplication::processEvents();
        details->viewport()->repaint();
        const double paint = t.nsecsElapsed() / 1e6;
        std::printf("  %s (panes on the worker, waited for): browser pane %.0f ms, tags pane %.0f ms, list "
                    "%.0f ms, first screen %.0f ms\n",
                    what, browser, tags, list, paint);
    };
    measure("click a collection (c 1005)", [&] {
        panes->Collections()->SelectItemData(1006);
        view->SetSelectedCollectionItem(1006);
        view->RefreshLibraryView();
    });
    measure("click all files", [&] {
        panes->Collections()->SelectItemData(0x30001);
        view->SetSelectedCollectionItem(0x30001);
        view->RefreshLibraryView();
    });
    // The panes' values alone, a few times: one figure on a busy machine says little.
    for (int round = 0; round < 5; ++round)
        breakdown("all files again");
    panes->Browser()->SetDimension(2, PaneQueries::Title);
    panes->Browser()->SetDimension(0, PaneQueries::Author);
    waitPanes();
    measure("click a browser value (author A 7)", [&] { panes->Browser()->SelectValues(0, {"A 7"}); });
    measure("click a second column's value (category)", [&] { panes->Browser()->SelectValues(1, {"K 7"}); });
    panes->Browser()->SelectAllItems();
    view->RefreshLibraryView();
    waitPanes();
    // 1011 is a first tag (even files), 1020 a second one: some files carry both.
    measure("click a tag (match any)", [&] { panes->Tags()->SelectTagIds({1011}); });
    measure("two tags, match any", [&] { panes->Tags()->SelectTagIds({1011, 1020}); });
    measure("two tags, match all", [&] { panes->Tags()->SetMatchAll(true); });
    measure("a collection with tags and counts", [&] {
        panes->Tags()->ClearSelection();
        panes->Collections()->SelectItemData(1011);
        view->SetSelectedCollectionItem(1011);
        view->RefreshLibraryView();
    });
    std::printf(
        "slowest pane click: %.0f ms  [goal < 300 ms]; its panes' values and counts shown at %.0f ms, "
        "the slowest panes' values and counts %.0f ms\n",
        slowest, slowestClickPanes, slowestPanes);
    for (std::vector<double>* runs : {&paneValues, &browserValues, &tagValues})
        std::sort(runs->begin(), runs->end());
    const Floor floor = PaneValuesFloor(path);
    const double median = paneValues[paneValues.size() / 2];
    std::printf("PANE VALUES%s: both panes refreshed %.0f ms (median of %zu; browser %.0f ms, tags %.0f ms), "
                "first %.0f ms, slowest %.0f ms (values and counts shown, from the click)  [goal < 400 ms]\n",
                busy ? " (cores busy)" : "", median, paneValues.size(),
                browserValues[browserValues.size() / 2], tagValues[tagValues.size() / 2], firstPanes,
                slowestPanes);
    std::printf(
        "FLOOR%s: bare SQLite, the same rows by the cheapest statements: both %.0f ms (browser %.0f ms, "
        "tags %.0f ms); panes at %.2fx the floor\n",
        busy ? " (cores busy)" : "", floor.browser + floor.tags, floor.browser, floor.tags,
        median / std::max(0.001, floor.browser + floor.tags));
    return 0;
}
