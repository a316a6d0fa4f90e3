// Renders every page of the given PDFs (or of a few found or made here) at 96 and 150 dpi
// through the PDF component, and in the same run with `mutool draw` to memory-only output, and
// prints both per page; then text extraction against `mutool draw -F txt`. A fresh component
// instance per pass, as mutool starts a fresh process, so both pay for their fonts once. Each
// pass runs kRounds times and the fastest time of each page counts, for a shared, busy machine.
//
//   pdfrender_bench --first-pass DPI FILE...   renders every page once at DPI and ends, for timing
//                                              the whole process against `mutool draw -r DPI FILE`
//   pdfrender_bench --repeated-page            loads a page tree that lists one page 1,000,000
//                                              times through both halves: load time, peak memory
#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfDeviceContext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

#include <sys/resource.h>

namespace {

// Milliseconds per page as mutool reports them ("page FILE N 12ms").
std::map<int, double> mutoolTimes(const QStringList& arguments)
{
    // Runs mutool to completion and turns its per-page report into a map from page number to
    // milliseconds; stdout and stderr are merged so the report is read whichever stream it goes
    // to.
    QProcess mutool;
    mutool.setProcessChannelMode(QProcess::MergedChannels);
    mutool.start(QStringLiteral("mutool"), arguments);
    std::map<int, double> times;
    // A run that has not finished within ten minutes, or that never started, gives an empty map,
    // and callers then print -1 for every page.
    if (!mutool.waitForFinished(600000))
        return times;
    // The greedy ".*" lets the file name hold spaces while the last two numbers are kept: "page a
    // b.pdf 3 12ms" gives page 3 and 12 ms.
    static const QRegularExpression line(QStringLiteral("^page .* (\\d+) (\\d+)ms$"));
    for (const QString& l : QString::fromLocal8Bit(mutool.readAll()).split(u'\n')) {
        const auto m = line.match(l.trimmed());
        if (m.hasMatch())
            times[m.captured(1).toInt()] = m.captured(2).toDouble();
    }
    return times;
}

// Builds a one-page PDF of sixty lines that mix CJK and Latin text in one text box, so CJK font
// loading is measured too; gives an empty string if saving fails, and the caller then leaves it
// out.
QString makeSample(const QString& folder)
{
    PdfComponent pdf;
    pdf.NewDocument();
    pdf.AddCJKFont(1);
    pdf.SetOrigin(1);
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("第%1行：沛澜智慧文档管理把文档放进库里，The quick brown fox jumps. ").arg(i);
    pdf.DrawTextBox(36, 36, 523, 770, text, 1);
    const QString path = folder + QStringLiteral("/sample-cjk.pdf");
    return pdf.SaveToFile(path) ? path : QString();
}

// Each pass is repeated this many times and each page keeps its fastest time.
constexpr int kRounds = 3;

// Merges one round into the running best: a page that is not yet present is added, and otherwise
// the smaller time wins.
void keepFastest(std::map<int, double>& best, const std::map<int, double>& round)
{
    for (const auto& [page, ms] : round) {
        auto it = best.find(page);
        if (it == best.end() || ms < it->second)
            best[page] = ms;
    }
}

// Sums of per-page best times over all files; mutool's sum is shared by the painter and BMP rows
// of a render pass.
struct Totals
{
    double component = 0;
    double bmp = 0;
    double mutool = 0;
};

// Per page: the view's road (DARenderPageToDC into its page bitmap) and the preview's (the BMP).
struct RenderTimes
{
    std::map<int, double> painter;
    std::map<int, double> bmp;
};

// Opens the file in a fresh component, so the painter loop pays for fonts and parsing once and the
// BMP loop after it, on the same component, runs warm. A zero handle or a zero page count gives
// empty maps.
RenderTimes renderRound(const QString& file, int dpi)
{
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    const int pages = pdf.DAGetPageCount(h);
    RenderTimes times;
    if (!h || pages == 0)
        return times;
    // The timer covers the page lookup, the image allocation and the render. Size in pixels is
    // points × dpi / 72: a 612 × 792 page at 96 dpi is 816 × 1056, and at 150 dpi it is 1275 ×
    // 1650.
    for (int page = 1; page <= pages; ++page) {
        QElapsedTimer timer;
        timer.start();
        const int ref = pdf.DAFindPage(h, page);
        const int rotation = pdf.DAPageRotation(h, ref);
        QSize size(int(pdf.DAGetPageWidth(h, ref) * dpi / 72), int(pdf.DAGetPageHeight(h, ref) * dpi / 72));
        // Only quarter turns swap width and height; 0 and 180 keep them.
        if (rotation == 90 || rotation == 270)
            size.transpose();
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        PdfDeviceContext dc(&painter);
        pdf.DARenderPageToDC(h, ref, dpi, dc.handle());
        // The painter is ended inside the timed span, so work it has not yet flushed is still
        // counted.
        painter.end();
        times.painter[page] = timer.nsecsElapsed() / 1e6;
    }
    for (int page = 1; page <= pages; ++page) {
        QElapsedTimer timer;
        timer.start();
        pdf.DARenderPageToVariant(h, pdf.DAFindPage(h, page), 0, dpi);
        times.bmp[page] = timer.nsecsElapsed() / 1e6;
    }
    return times;
}

// Interleaves component and mutool rounds so that both see the same machine load. The page range
// passed to mutool comes from the pages the component found in the first round, and "-s t" asks
// mutool for per-page timing.
void renderPass(const QString& file, int dpi, Totals& totals)
{
    std::map<int, double> ours, bmp, theirs;
    for (int round = 0; round < kRounds; ++round) {
        const RenderTimes times = renderRound(file, dpi);
        keepFastest(ours, times.painter);
        keepFastest(bmp, times.bmp);
        keepFastest(theirs, mutoolTimes({"draw", "-q", "-r", QString::number(dpi), "-s", "t", file,
                                         QStringLiteral("1-%1").arg(ours.size())}));
    }
    const int pages = int(ours.size());
    std::printf("\n%s at %d dpi\n  page  component ms  as BMP ms  mutool ms\n",
                qPrintable(QFileInfo(file).fileName()), dpi);
    // A page that mutool did not report is printed as -1 and adds nothing to the mutool total.
    for (int page = 1; page <= pages; ++page) {
        const auto it = theirs.find(page);
        std::printf("  %4d  %12.2f  %9.2f  %9.0f\n", page, ours[page], bmp[page],
                    it == theirs.end() ? -1.0 : it->second);
        totals.component += ours[page];
        totals.bmp += bmp[page];
        totals.mutool += it == theirs.end() ? 0 : it->second;
    }
}

// Same as renderRound, but for text extraction, one timed call per page in a fresh component.
std::map<int, double> textRound(const QString& file)
{
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    const int pages = pdf.DAGetPageCount(h);
    std::map<int, double> ours;
    if (!h || pages == 0)
        return ours;
    for (int page = 1; page <= pages; ++page) {
        QElapsedTimer timer;
        timer.start();
        pdf.DAExtractPageText(h, pdf.DAFindPage(h, page), 7);
        ours[page] = timer.nsecsElapsed() / 1e6;
    }
    return ours;
}

void textPass(const QString& file, Totals& totals)
{
    std::map<int, double> ours, theirs;
    for (int round = 0; round < kRounds; ++round) {
        keepFastest(ours, textRound(file));
        // Text goes to /dev/null, so mutool's time leaves out writing a file, as ours does.
        keepFastest(theirs, mutoolTimes({"draw", "-q", "-F", "txt", "-o", "/dev/null", "-s", "t", file,
                                         QStringLiteral("1-%1").arg(ours.size())}));
    }
    const int pages = int(ours.size());
    std::printf("\n%s text\n  page  component ms  mutool ms\n", qPrintable(QFileInfo(file).fileName()));
    for (int page = 1; page <= pages; ++page) {
        const auto it = theirs.find(page);
        std::printf("  %4d  %12.2f  %9.0f\n", page, ours[page], it == theirs.end() ? -1.0 : it->second);
        totals.component += ours[page];
        totals.mutool += it == theirs.end() ? 0 : it->second;
    }
}

// Renders each page once into a throwaway image and then ends, so an outside timer measures
// process start, font loading and drawing together. Returns 1 when no page at all was rendered,
// for example when every file failed to open.
int firstPass(int dpi, const QStringList& files)
{
    PdfComponent pdf;
    int pages = 0;
    for (const QString& file : files) {
        const int h = pdf.DAOpenFile(file, QString());
        for (int page = 1, n = pdf.DAGetPageCount(h); page <= n; ++page, ++pages) {
            const int ref = pdf.DAFindPage(h, page);
            QSize size(int(pdf.DAGetPageWidth(h, ref) * dpi / 72),
                       int(pdf.DAGetPageHeight(h, ref) * dpi / 72));
            // Any odd quarter turn, 90 or 270, leaves a remainder and swaps the sides.
            if (pdf.DAPageRotation(h, ref) % 180)
                size.transpose();
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            PdfDeviceContext dc(&painter);
            pdf.DARenderPageToDC(h, ref, dpi, dc.handle());
        }
        pdf.DACloseFile(h);
    }
    return pages > 0 ? 0 : 1;
}

// ru_maxrss is the process's peak resident size, counted in kilobytes on Linux, so dividing by
// 1024 gives megabytes.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Writes by hand a PDF whose page tree lists one page object a million times, then times
// LoadFromFile and DAOpenFile on it and reports the error codes and the peak memory.
int repeatedPage(const QString& folder)
{
    QByteArray bytes = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Offsets of objects 1, 2 and 3 are recorded just before each one is appended, for the
    // cross-reference table.
    offsets << bytes.size();
    bytes += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets << bytes.size();
    bytes += "2 0 obj\n<< /Type /Pages /Count 1000000 /Kids [";
    // Six bytes per entry make the Kids array about 6,000,000 bytes long.
    bytes += QByteArray("3 0 R ").repeated(1'000'000);
    bytes += "] >>\nendobj\n";
    offsets << bytes.size();
    bytes += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n";
    const qsizetype xref = bytes.size();
    // Entry 0 is the free head; each offset is zero-padded to ten digits in the fixed-width entry
    // form, and startxref then points back at "xref".
    bytes += "xref\n0 4\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        bytes += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    bytes += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    const QString path = folder + QStringLiteral("/repeated-page.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();
    // Peak memory is taken after the byte array is built, so the roughly 6 MB of file text already
    // counts in "before".
    const double before = peakMegabytes();
    PdfComponent pdf;
    QElapsedTimer timer;
    timer.start();
    const int loaded = pdf.LoadFromFile(path, QString());
    const int loadCode = pdf.LastErrorCode();
    const double loadMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const int handle = pdf.DAOpenFile(path, QString());
    const int openCode = pdf.LastErrorCode();
    const double openMs = timer.nsecsElapsed() / 1e6;
    std::printf(
        "repeated-page PDF (%.1f MB, one page listed 1,000,000 times): LoadFromFile %d (code %d) in %.0f ms, "
        "DAOpenFile %d (code %d) in %.0f ms, peak memory %.0f MB (%.0f MB before loading)\n",
        bytes.size() / 1048576.0, loaded, loadCode, loadMs, handle, openCode, openMs, peakMegabytes(),
        before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a platform set, the offscreen one is chosen so that QGuiApplication starts with no
    // display; a value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Needs at least a DPI and one file; these two modes run before the mutool check because they
    // do not call it.
    if (arguments.value(1) == QLatin1String("--first-pass") && arguments.size() > 3)
        return firstPass(arguments[2].toInt(), arguments.mid(3));
    if (arguments.value(1) == QLatin1String("--repeated-page")) {
        QTemporaryDir folder;
        return repeatedPage(folder.path());
    }
    if (QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty()) {
        std::fprintf(stderr, "mutool not found (package mupdf-tools)\n");
        return 1;
    }
    QStringList files = app.arguments().mid(1);
    QTemporaryDir dir;
    // With no files given, two system PDFs are used if present, plus the generated sample.
    if (files.isEmpty()) {
        for (const QString& candidate :
             {QStringLiteral("/usr/share/doc/libtasn1-doc/libtasn1.pdf"),
              QStringLiteral("/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf")}) {
            if (QFile::exists(candidate))
                files << candidate;
        }
        const QString sample = makeSample(dir.path());
        if (!sample.isEmpty())
            files << sample;
    }
    // Totals are kept per DPI in a map, so the summary lists 96 before 150.
    std::map<int, Totals> render;
    Totals text;
    for (const QString& file : files) {
        for (int dpi : {96, 150})
            renderPass(file, dpi, render[dpi]);
        textPass(file, text);
    }
    std::printf("\nTotals (ms)          component    mutool   ratio\n");
    for (const auto& [dpi, t] : render) {
        // The ratio is component time over mutool time, and 0 when mutool reported nothing.
        std::printf("render %3d dpi      %10.1f %9.1f   %.2f\n", dpi, t.component, t.mutool,
                    t.mutool > 0 ? t.component / t.mutool : 0.0);
        std::printf("render %3d dpi BMP  %10.1f %9.1f   %.2f\n", dpi, t.bmp, t.mutool,
                    t.mutool > 0 ? t.bmp / t.mutool : 0.0);
    }
    std::printf("text                %10.1f %9.1f   %.2f\n", text.component, text.mutool,
                text.mutool > 0 ? text.component / text.mutool : 0.0);
    return 0;
}
