// Times the PDF window at 100 % and 400 % for the first pages of the given PDFs (or two found on
// the system), in a shown 1000 x 800 window:
// - a page change (GoToPage) and a zoom step to the percentage from the step below it, each
//   until the part in view is painted: cold, the first visit of each page in a fresh window (and a
//   fresh renderer), and warm, the second visit;
// - the window thread's longest stall meanwhile: the longest gap between the ticks of a 1 ms timer
//   and the longest command and paint (wall and the thread's processor time), against the longest
//   gap of the same timer in an idle event loop;
// - the floor in the same run: `mutool run` drawing the same part of the same page at the same
//   resolution (cold: the page's first draw; warm: its second), and `mutool draw` of the whole page
//   (the floor where the part is the whole page).
// Medians over the pages are printed, with the load before and after.
#include "Platform/pdf/PdfComponent.h"
#include "pdf/view/PDFDoc.h"
#include "pdf/view/PDFView.h"
#include "pdf/view/PdfRibbon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

constexpr int kPages = 12;

class FixedRibbon : public IPdfRibbon
{
public:
    void activatePdfCategory() override {}
    int zoomIndex() const override { return index; }
    QString zoomText() const override { return {}; }
    bool selectZoomData(int) override { return true; }
    void setPageText(const QString&) override {}
    int pageEditNumber() const override { return 0; }
    int index = 4;
};

// The window thread's clock: when the view last painted, the longest paint and the gaps of a
// 1 ms timer.
struct Clock
{
    QElapsedTimer time;
    qint64 lastTick = -1;
    double longestGap = 0;
    // Wall and processor time of the longest command and the longest paint.
    double command = 0, commandCpu = 0, paint = 0, paintCpu = 0;
};

// The calling thread's processor time in ms: under load the wall time includes waits for a core.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

class TimedView : public CPDFView
{
public:
    TimedView(CPDFDoc* doc, IPdfRibbon* ribbon, Clock& clock) : CPDFView(doc, ribbon, {}), m_clock(clock) {}
    // The end of the last paint that showed the part asked for.
    qint64 lastPaint = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const qint64 start = m_clock.time.nsecsElapsed();
        const double cpu = threadCpuMs();
        CPDFView::paintEvent(event);
        const qint64 end = m_clock.time.nsecsElapsed();
        if (!RenderPending())
            lastPaint = end;
        m_clock.paint = std::max(m_clock.paint, (end - start) / 1e6);
        m_clock.paintCpu = std::max(m_clock.paintCpu, threadCpuMs() - cpu);
    }

private:
    Clock& m_clock;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double longest(const std::vector<double>& values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// mutool's own per-page time of the whole page at dpi.
std::vector<double> mutoolDraw(const QString& file, int dpi, int last)
{
    QProcess mutool;
    mutool.setProcessChannelMode(QProcess::MergedChannels);
    mutool.start(QStringLiteral("mutool"),
                 {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QString::number(dpi),
                  QStringLiteral("-s"), QStringLiteral("t"), file, QStringLiteral("2-%1").arg(last)});
    std::vector<double> times;
    if (!mutool.waitForFinished(600000))
        return times;
    static const QRegularExpression line(QStringLiteral("^page .* (\\d+) (\\d+)ms$"));
    for (const QString& l : QString::fromLocal8Bit(mutool.readAll()).split(u'\n')) {
        const auto m = line.match(l.trimmed());
        if (m.hasMatch())
            times.push_back(m.captured(2).toDouble());
    }
    return times;
}

// MuPDF's own tool drawing the given part of each page at dpi, twice: the first and second times.
const char* kPartScript = R"(
var doc = new Document(scriptArgs[0]);
var dpi = parseInt(scriptArgs[1]);
for (var i = 2; i < scriptArgs.length; i += 5) {
    var page = parseInt(scriptArgs[i]);
    var x = parseInt(scriptArgs[i + 1]), y = parseInt(scriptArgs[i + 2]);
    var w = parseInt(scriptArgs[i + 3]), h = parseInt(scriptArgs[i + 4]);
    var line = "part " + page;
    for (var pass = 0; pass < 2; ++pass) {
        var t = Date.now();
        var p = doc.loadPage(page - 1);
        var pix = new Pixmap(DeviceRGB, [x, y, x + w, y + h], false);
        pix.clear(255);
        var dev = new DrawDevice(Identity, pix);
        p.run(dev, Scale(dpi / 72, dpi / 72));
        dev.close();
        line += " " + (Date.now() - t);
    }
    print(line);
}
)";

void mutoolParts(const QString& file, int dpi, const std::map<int, QRect>& parts, std::vector<double>& cold,
                 std::vector<double>& warm)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("part.js"));
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly) || out.write(kPartScript) < 0)
        return;
    out.close();
    QStringList arguments{QStringLiteral("run"), script, file, QString::number(dpi)};
    for (const auto& [page, rect] : parts)
        arguments << QString::number(page) << QString::number(rect.x()) << QString::number(rect.y())
                  << QString::number(rect.width()) << QString::number(rect.height());
    QProcess mutool;
    mutool.setProcessChannelMode(QProcess::MergedChannels);
    mutool.start(QStringLiteral("mutool"), arguments);
    if (!mutool.waitForFinished(600000))
        return;
    for (const QString& l : QString::fromLocal8Bit(mutool.readAll()).split(u'\n')) {
        const QStringList f = l.trimmed().split(u' ');
        if (f.size() == 4 && f[0] == QLatin1String("part")) {
            cold.push_back(f[2].toDouble());
            warm.push_back(f[3].toDouble());
        }
    }
}

struct Figures
{
    std::vector<double> cold, warm, zoomCold, zoomWarm;
    std::map<int, QRect> parts;
    Clock clock;
    int dpi = 0;
    bool wholePages = true;
};

// Runs the window thread's event loop until the view shows the part in view, painted.
double untilPainted(TimedView& view, qint64 start)
{
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!view.RenderPending() && view.lastPaint > start)
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return (view.lastPaint - start) / 1e6;
}

bool measure(const QString& file, int zoomIndex, Figures& figures)
{
    CPDFDoc doc;
    if (!doc.OnOpenDocument(file))
        return false;
    FixedRibbon ribbon;
    ribbon.index = zoomIndex;
    Clock clock;
    clock.time.start();
    TimedView view(&doc, &ribbon, clock);
    view.resize(1000, 800);
    view.show();
    view.OnInitialUpdate();
    const int last = std::min(view.PageCount, kPages);
    if (last < 2)
        return false;
    const int percent = CPDFView::ZoomTable[size_t(zoomIndex)];
    const int below = CPDFView::ZoomTable[size_t(zoomIndex - 1)];
    figures.dpi = int(view.Dpi * percent / 100.0);
    // Settled at page 1 before the clock runs.
    untilPainted(view, clock.time.nsecsElapsed());

    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.time.nsecsElapsed();
        if (clock.lastTick >= 0)
            clock.longestGap = std::max(clock.longestGap, (now - clock.lastTick) / 1e6);
        clock.lastTick = now;
    });
    ticks.start(1);
    auto step = [&](auto&& command) {
        const qint64 start = clock.time.nsecsElapsed();
        const double cpu = threadCpuMs();
        command();
        clock.command = std::max(clock.command, (clock.time.nsecsElapsed() - start) / 1e6);
        clock.commandCpu = std::max(clock.commandCpu, threadCpuMs() - cpu);
        return untilPainted(view, start);
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int page = 2; page <= last; ++page) {
            const double ms = step([&] { view.GoToPage(page); });
            (pass == 0 ? figures.cold : figures.warm).push_back(ms);
            figures.parts[page] = view.PageBitmapRect;
            figures.wholePages = figures.wholePages && view.PageBitmapRect.width() >= view.PageWidthPx &&
                                 view.PageBitmapRect.height() >= view.PageHeightPx;
            step([&] { view.SetZoom(below); });
            const double zoom = step([&] { view.SetZoom(percent); });
            (pass == 0 ? figures.zoomCold : figures.zoomWarm).push_back(zoom);
        }
    }
    ticks.stop();
    figures.clock = clock;
    return true;
}

// The longest gap of a 1 ms timer in an event loop with nothing else to do, for ms: what the
// machine's load alone costs the window thread.
double idleGap(int ms)
{
    QElapsedTimer time;
    time.start();
    qint64 last = -1;
    double gap = 0;
    QEventLoop loop;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        const qint64 now = time.nsecsElapsed();
        if (last >= 0)
            gap = std::max(gap, (now - last) / 1e6);
        last = now;
    });
    ticks.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return gap;
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

void run(const QString& file, int zoomIndex)
{
    Figures f;
    if (!measure(file, zoomIndex, f))
        return;
    const int percent = CPDFView::ZoomTable[size_t(zoomIndex)];
    const int last = f.parts.empty() ? 1 : f.parts.rbegin()->first;
    std::vector<double> partCold, partWarm;
    mutoolParts(file, f.dpi, f.parts, partCold, partWarm);
    const double whole = median(mutoolDraw(file, f.dpi, last));
    const QRect part = f.parts.rbegin()->second;
    // Where the parts are whole pages, mutool draw's page is the lower floor.
    const bool wholePage = f.wholePages;
    double floorCold = median(partCold), floorWarm = median(partWarm);
    if (wholePage && whole > 0) {
        floorCold = std::min(floorCold, whole);
        floorWarm = std::min(floorWarm, whole);
    }
    std::printf("%-30s %3d%% %3d dpi pages 2-%-2d part %4dx%-4d\n", qPrintable(QFileInfo(file).fileName()),
                percent, f.dpi, last, part.width(), part.height());
    std::printf("    page change  cold %7.1f ms (x%5.2f)  warm %7.1f ms (x%5.2f)   worst warm %7.1f ms\n",
                median(f.cold), median(f.cold) / std::max(1.0, floorCold), median(f.warm),
                median(f.warm) / std::max(1.0, floorWarm), longest(f.warm));
    std::printf("    zoom step    cold %7.1f ms (x%5.2f)  warm %7.1f ms (x%5.2f)   worst warm %7.1f ms\n",
                median(f.zoomCold), median(f.zoomCold) / std::max(1.0, floorCold), median(f.zoomWarm),
                median(f.zoomWarm) / std::max(1.0, floorWarm), longest(f.zoomWarm));
    std::printf("    floor: mutool run part cold %5.0f ms warm %5.0f ms; mutool draw whole page %5.0f ms\n",
                floorCold, floorWarm, whole);
    std::printf("    window thread: longest 1 ms timer gap %5.1f ms; longest command %5.1f ms (cpu %5.1f), "
                "paint %5.1f ms (cpu %5.1f)\n",
                f.clock.longestGap, f.clock.command, f.clock.commandCpu, f.clock.paint, f.clock.paintCpu);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFullPdfComponent();
    QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        for (const char* path : {"/usr/share/doc/libtasn1-doc/libtasn1.pdf",
                                 "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"}) {
            if (QFileInfo::exists(QString::fromLatin1(path)))
                files << QString::fromLatin1(path);
        }
    }
    std::printf(
        "PDF window: until the part in view is painted (median over pages; x: against mutool's part)\n");
    std::printf("load before: %s\n", qPrintable(load()));
    for (const QString& file : files) {
        run(file, 4);
        run(file, 8);
    }
    std::printf("idle event loop, 2 s: longest 1 ms timer gap %.1f ms\n", idleGap(2000));
    std::printf("load after: %s\n", qPrintable(load()));
    return 0;
}
