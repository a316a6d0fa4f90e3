// Writes FILES PDFs of PAGES pages each (1,000 and 10 unless given as the first two arguments),
// adds them to a new library and prints, each the fastest of two rounds:
//   - `mutool draw -q -F txt -o /dev/null` over all the files in one process, and spread over one
//     process per processor;
//   - the library window's content search over all files, with its page texts not yet kept (the
//     first search), also with a single worker thread;
//   - the same search again (the repeated search, from the kept page texts).
// The word searched for stands on the last page of every hundredth file, so every page of every
// file is read. Goals: the first search at least 0.8 times mutool's throughput (one process), the
// repeated search faster than the first.

#include "browser/contentsearch/ContentSearch.h"
#include "browser/document/BrowserHost.h"
#include "browser/document/LibraryDoc.h"
#include "browser/window/LibraryView.h"

#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfComponentRegistry.h"
#include "command/CommandRouter.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/host/StoreHost.h"
#include "store/intake/FilesIntake.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/TFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QMainWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr int kRounds = 2;
const QString kWord = QStringLiteral("检索目标词");

// About 1,500 characters a page, Chinese and Latin mixed, different on every page.
bool WritePdf(const QString& path, int file, int pages, bool withWord)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        QString text;
        for (int line = 0; line < 30; ++line)
            text += QStringLiteral("第%1号文件第%2页第%3行：沛澜智慧文档管理把文档放进库里，"
                                   "The quick brown fox %4 jumps over the lazy dog. ")
                        .arg(file)
                        .arg(page)
                        .arg(line)
                        .arg(file * 31 + page * 7 + line);
        if (withWord && page == pages)
            text += kWord;
        painter.drawText(QRectF(36, 36, 523, 770), Qt::TextWordWrap, text);
    }
    return painter.end();
}

double Best(const std::function<double()>& round)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < kRounds; ++i)
        best = qMin(best, round());
    return best;
}

// Milliseconds until every process has ended; each process gets one slice of the files.
double MutoolMs(const QStringList& files, int processes)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> running;
    const qsizetype slice = (files.size() + processes - 1) / processes;
    for (qsizetype first = 0; first < files.size(); first += slice) {
        QStringList arguments{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                              QStringLiteral("txt"),  QStringLiteral("-o"), QStringLiteral("/dev/null")};
        arguments += files.mid(first, slice);
        auto process = std::make_unique<QProcess>();
        // mutool's warnings (no colour management) would drown the figures.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QStringLiteral("mutool"), arguments);
        running.push_back(std::move(process));
    }
    for (auto& process : running) {
        if (!process->waitForFinished(600000) || process->exitCode() != 0) {
            std::fprintf(stderr, "mutool failed\n");
            return -1;
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

struct Search
{
    double ms = 0;
    int matches = 0;
};

Search RunSearch(CLibraryView& view, IStoreHost& host)
{
    ContentSearcher& search = ContentSearcher::Of(view, host);
    QEventLoop loop;
    Search result{-1, 0};
    QElapsedTimer timer;
    const auto connection = QObject::connect(&search, &ContentSearcher::finished, &loop, [&](int matches) {
        result = {timer.nsecsElapsed() / 1e6, matches};
        loop.quit();
    });
    timer.start();
    if (ContentSearch(view, host, int(CollectionItemData::kAllFiles), kWord))
        loop.exec();
    QObject::disconnect(connection);
    return result;
}

void PrintFigure(const char* what, double ms, double files, double pages, double floorPerSecond,
                 double reference)
{
    const double perSecond = files / (ms / 1e3);
    std::printf("%-44s %9.0f ms  %7.0f files/s  %8.0f pages/s", what, ms, perSecond, pages / (ms / 1e3));
    if (floorPerSecond > 0)
        std::printf("  floor %7.0f files/s  ratio %.2f x", floorPerSecond, perSecond / reference);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Each figure shows as soon as it is known, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int pageCount = argc > 2 ? std::atoi(argv[2]) : 10;
    QTemporaryDir dir;
    // The library's data folders go to the bench's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    DefaultStoreHost host;
    DocumentPropertyAccess properties;
    RegisterFullPdfComponent();

    QElapsedTimer timer;
    timer.start();
    QStringList files;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = dir.path() + QStringLiteral("/document %1.pdf").arg(i, 4, 10, QLatin1Char('0'));
        if (!WritePdf(path, i, pageCount, i % 100 == 99))
            return 1;
        files << path;
    }
    std::printf("wrote %d PDFs of %d pages in %.1f s\n", fileCount, pageCount, timer.nsecsElapsed() / 1e9);

    auto doc = std::make_unique<CLibraryDoc>(dir.path() + QStringLiteral("/Bench.twk"), host, properties);
    {
        CTFiles table(doc->Context());
        if (AddFiles(table, nullptr, files) != fileCount)
            return 1;
    }
    struct ViewHost : IBrowserHost
    {
        CommandRouter router;
        CommandRouter& commandRouter() override { return router; }
    } viewHost;
    auto window = std::make_unique<QMainWindow>();
    auto* view = new CLibraryView(doc.get(), viewHost, window.get());
    if (!view->Create())
        return 1;
    window->setCentralWidget(view);
    window->show();
    view->InitialUpdate();

    const int processors = qMax(1, QThread::idealThreadCount());
    const double pages = double(fileCount) * pageCount;
    std::printf("%d processors; fastest of %d rounds\n\n", processors, kRounds);

    const double mutoolOne = Best([&] { return MutoolMs(files, 1); });
    const double mutoolAll = Best([&] { return MutoolMs(files, processors); });
    ContentSearcher& search = ContentSearcher::Of(*view, host);
    int matches = 0;
    auto firstSearch = [&](int workers) {
        return Best([&] {
            search.Cache().Clear();
            search.Run().SetWorkerCount(workers);
            const Search s = RunSearch(*view, host);
            matches = s.matches;
            return s.ms;
        });
    };
    const double first = firstSearch(0);
    const double firstOneWorker = firstSearch(1);
    search.Run().SetWorkerCount(0);
    search.Cache().Clear();
    RunSearch(*view, host);
    const double repeated = Best([&] { return RunSearch(*view, host).ms; });

    const double mutoolRate = fileCount / (mutoolOne / 1e3);
    PrintFigure("mutool draw -F txt, one process", mutoolOne, fileCount, pages, 0, 0);
    PrintFigure(qPrintable(QStringLiteral("mutool draw -F txt, %1 processes").arg(processors)), mutoolAll,
                fileCount, pages, 0, 0);
    PrintFigure("first search (vs mutool, one process)", first, fileCount, pages, 0.8 * mutoolRate,
                mutoolRate);
    const double mutoolAllRate = fileCount / (mutoolAll / 1e3);
    PrintFigure(qPrintable(QStringLiteral("first search (vs mutool, %1 processes)").arg(processors)), first,
                fileCount, pages, 0.8 * mutoolAllRate, mutoolAllRate);
    PrintFigure("first search, one worker (vs one process)", firstOneWorker, fileCount, pages,
                0.8 * mutoolRate, mutoolRate);
    const double firstRate = fileCount / (first / 1e3);
    PrintFigure("repeated search (vs the first search)", repeated, fileCount, pages, firstRate, firstRate);
    std::printf("\nfiles found: %d (expected %d)\n", matches, fileCount / 100);
    const bool met =
        fileCount / (first / 1e3) >= 0.8 * mutoolRate && repeated < first && matches == fileCount / 100;
    std::printf("goals %s\n", met ? "met" : "NOT met");
    window.reset();
    doc.reset();
    return met ? 0 : 2;
}
