// Renders every page of the given PDFs (or of a few found or made here) at 96 and 150 dpi
// through the PDF component, and in the same run with `mutool draw` to memory-only output, and
// prints both per page; then text extraction against `mutool draw -F txt`. A fresh component
// instance per pass, as mutool starts a fresh process, so both pay for their fonts once. Each
// pass runs kRounds times and the fastest time of each page counts, for a shared, busy machine.
#include "PdfComponent.h"
#include "PdfDeviceContext.h"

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

namespace {

// Milliseconds per page as mutool reports them ("page FILE N 12ms").
std::map<int, double> mutoolTimes(const QStringList& arguments)
{
    QProcess mutool;
    mutool.setProcessChannelMode(QProcess::MergedChannels);
    mutool.start(QStringLiteral("mutool"), arguments);
    std::map<int, double> times;
    if (!mutool.waitForFinished(600000))
        return times;
    static const QRegularExpression line(QStringLiteral("^page .* (\\d+) (\\d+)ms$"));
    for (const QString& l : QString::fromLocal8Bit(mutool.readAll()).split(u'\n')) {
        const auto m = line.match(l.trimmed());
        if (m.hasMatch())
            times[m.captured(1).toInt()] = m.captured(2).toDouble();
    }
    return times;
}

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

constexpr int kRounds = 3;

void keepFastest(std::map<int, double>& best, const std::map<int, double>& round)
{
    for (const auto& [page, ms] : round) {
        auto it = best.find(page);
        if (it == best.end() || ms < it->second)
            best[page] = ms;
    }
}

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

RenderTimes renderRound(const QString& file, int dpi)
{
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    const int pages = pdf.DAGetPageCount(h);
    RenderTimes times;
    if (!h || pages == 0)
        return times;
    for (int page = 1; page <= pages; ++page) {
        QElapsedTimer timer;
        timer.start();
        const int ref = pdf.DAFindPage(h, page);
        const int rotation = pdf.DAPageRotation(h, ref);
        QSize size(int(pdf.DAGetPageWidth(h, ref) * dpi / 72), int(pdf.DAGetPageHeight(h, ref) * dpi / 72));
        if (rotation == 90 || rotation == 270)
            size.transpose();
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        PdfDeviceContext dc(&painter);
        pdf.DARenderPageToDC(h, ref, dpi, dc.handle());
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
    for (int page = 1; page <= pages; ++page) {
        const auto it = theirs.find(page);
        std::printf("  %4d  %12.2f  %9.2f  %9.0f\n", page, ours[page], bmp[page],
                    it == theirs.end() ? -1.0 : it->second);
        totals.component += ours[page];
        totals.bmp += bmp[page];
        totals.mutool += it == theirs.end() ? 0 : it->second;
    }
}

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty()) {
        std::fprintf(stderr, "mutool not found (package mupdf-tools)\n");
        return 1;
    }
    QStringList files = app.arguments().mid(1);
    QTemporaryDir dir;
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
    std::map<int, Totals> render;
    Totals text;
    for (const QString& file : files) {
        for (int dpi : {96, 150})
            renderPass(file, dpi, render[dpi]);
        textPass(file, text);
    }
    std::printf("\nTotals (ms)          component    mutool   ratio\n");
    for (const auto& [dpi, t] : render) {
        std::printf("render %3d dpi      %10.1f %9.1f   %.2f\n", dpi, t.component, t.mutool,
                    t.mutool > 0 ? t.component / t.mutool : 0.0);
        std::printf("render %3d dpi BMP  %10.1f %9.1f   %.2f\n", dpi, t.bmp, t.mutool,
                    t.mutool > 0 ? t.bmp / t.mutool : 0.0);
    }
    std::printf("text                %10.1f %9.1f   %.2f\n", text.component, text.mutool,
                text.mutool > 0 ? text.component / text.mutool : 0.0);
    return 0;
}
