// Times a page change of the PDF window (the view's GoToPage with its render and one paint) at
// 100 % and 400 % for the first pages of the given PDFs (or two found on the system): cold, the
// first visit of each page in a fresh window, and warm, the second visit; and `mutool draw` of the
// same pages at the same resolution to memory only. Medians over the pages are printed.
#include "Platform/pdf/PdfComponent.h"
#include "pdf/view/PDFDoc.h"
#include "pdf/view/PDFView.h"
#include "pdf/view/PdfRibbon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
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

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::map<int, double> mutoolTimes(const QString& file, int dpi, int last)
{
    QProcess mutool;
    mutool.setProcessChannelMode(QProcess::MergedChannels);
    mutool.start(QStringLiteral("mutool"),
                 {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QString::number(dpi),
                  QStringLiteral("-s"), QStringLiteral("t"), file, QStringLiteral("2-%1").arg(last)});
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

void run(const QString& file, int zoomIndex, int percent)
{
    CPDFDoc doc;
    if (!doc.OnOpenDocument(file))
        return;
    FixedRibbon ribbon;
    ribbon.index = zoomIndex;
    CPDFView view(&doc, &ribbon, PdfViewServices{});
    view.resize(1000, 800);
    view.show();
    view.OnInitialUpdate();
    const int last = std::min(view.PageCount, kPages);
    if (last < 2)
        return;
    auto change = [&](int page) {
        QElapsedTimer timer;
        timer.start();
        view.GoToPage(page);
        view.viewport()->repaint();
        return timer.nsecsElapsed() / 1e6;
    };
    std::vector<double> cold, warm;
    for (int page = 2; page <= last; ++page)
        cold.push_back(change(page));
    for (int page = 2; page <= last; ++page)
        warm.push_back(change(page));
    const int dpi = view.Dpi * percent / 100;
    std::vector<double> theirs;
    for (const auto& [page, ms] : mutoolTimes(file, dpi, last))
        theirs.push_back(ms);
    const double c = median(cold), w = median(warm), m = median(theirs);
    std::printf("%-34s %4d%%  %4d dpi  pages 2-%-3d cold %8.2f ms  warm %8.2f ms  mutool %6.0f ms  "
                "cold/mutool %5.2f\n",
                qPrintable(QFileInfo(file).fileName()), percent, dpi, last, c, w, m, m > 0 ? c / m : 0.0);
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
    std::printf("Page change (median over pages; mutool's own per-page time, whole ms)\n");
    for (const QString& file : files) {
        run(file, 4, 100);
        run(file, 8, 400);
    }
    return 0;
}
