// Starts the main program (as installed, with its assistant) and a bare Qt window of its own small
// program, each as a new process, one after the other, and prints the time from starting the
// process to the first painting of its main window, and the median of the pair-by-pair ratios. A
// plugin that both load tells the first painting the same way in each. The children run with their
// own settings and data folders, and each start waits for the one before it to settle. The same
// small program with one line of Chinese shows what of the difference is the first text's fonts.
//
//   dbus-run-session bench_startup [RUNS]      (default 7 runs of each)
//   QT_QPA_PLATFORM=xcb xvfb-run -a dbus-run-session bench_startup   (offscreen unless set)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double runChild(const QString& program, const QProcessEnvironment& environment,
                const QStringList& arguments = {})
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    bool shown = false;
    while (!shown && child.waitForReadyRead(10000))
        shown = child.readAll().contains("shown");
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!shown) {
        std::fprintf(stderr, "%s did not report its first painting\n", qPrintable(program));
        child.kill();
        std::exit(1);
    }
    child.waitForFinished(5000);
    // Every start on a quiet machine: the assistant that a program start has just started (and
    // that ends by itself when one runs already) does not run into the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString program = QStringLiteral(PELLAM_PROGRAM);
    const QString bare = QStringLiteral(PELLAM_BARE_WINDOW);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QString plugins = QStringLiteral(PELLAM_REPORT_PLUGINS);
    if (environment.contains(QStringLiteral("QT_PLUGIN_PATH")))
        plugins += QLatin1Char(':') + environment.value(QStringLiteral("QT_PLUGIN_PATH"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins);
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("pellamfirstpaint"));

    runChild(bare, environment); // warm-up of both
    runChild(program, environment);
    std::vector<double> bareMs;
    std::vector<double> programMs;
    std::vector<double> textMs;
    std::vector<double> ratios;
    std::vector<double> textRatios;
    for (int i = 0; i < runs; ++i) {
        bareMs.push_back(runChild(bare, environment));
        programMs.push_back(runChild(program, environment));
        textMs.push_back(runChild(bare, environment, {QStringLiteral("text")}));
        ratios.push_back(programMs.back() / bareMs.back());
        textRatios.push_back(programMs.back() / textMs.back());
    }
    std::printf("platform %s, %d runs of each\n",
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"))), runs);
    std::printf("bare Qt window shown:     median %.0f ms\n", median(bareMs));
    std::printf("main window shown:        median %.0f ms\n", median(programMs));
    std::printf("bare window with a line of Chinese: median %.0f ms\n", median(textMs));
    std::printf("main / bare, pair by pair: median %.2fx  [goal <= 1.5x]\n", median(ratios));
    std::printf("main / bare with text:     median %.2fx\n", median(textRatios));
    return 0;
}
