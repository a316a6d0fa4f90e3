// bench_conversion FILE [RUNS]: prints FILE to PDF through the print-to-PDF service: the first job
// of a new service (cold: its LibreOffice profile is made) and then RUNS-1 jobs on the same service
// (warm), each in seconds, with their median.
// bench_conversion --one FILE: one cold job, for timing the whole process against soffice by hand.
#include "Platform/print/PrintToPdfService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool one = !arguments.isEmpty() && arguments.first() == QLatin1String("--one");
    if (one)
        arguments.removeFirst();
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench_conversion [--one] FILE [RUNS]\n");
        return 2;
    }
    const QString source = QFileInfo(arguments.at(0)).absoluteFilePath();
    const int runs = one ? 1 : std::max(2, arguments.value(1, QStringLiteral("6")).toInt());
    QTemporaryDir scratch;
    QSettings profile(scratch.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat);

    PrintToPdfService service;
    std::vector<double> warm;
    double cold = 0;
    for (int i = 0; i < runs; ++i) {
        const PrintToPdfService::Result result = service.PrintAndWait(source, profile);
        if (result.status != PrintToPdfService::Status::Converted) {
            std::fprintf(stderr, "conversion failed\n");
            return 1;
        }
        const double seconds = double(result.elapsedMs) / 1000.0;
        if (i == 0)
            cold = seconds;
        else
            warm.push_back(seconds);
    }
    if (one)
        return 0;
    std::sort(warm.begin(), warm.end());
    std::printf("%s: cold %.2f s, warm median %.2f s (min %.2f, max %.2f, %zu runs)\n",
                qPrintable(QFileInfo(source).fileName()), cold, warm[warm.size() / 2], warm.front(),
                warm.back(), warm.size());
    return 0;
}
