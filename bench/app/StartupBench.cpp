// Starts the main program (as installed, with its assistant) and a bare Qt window of its own small
// program, each as a new process, one after the other, and prints the time from starting the
// process to the first painting of its main window, and the median of the pair-by-pair ratios. A
// plugin that both load tells the first painting the same way in each. The children run with their
// own settings and data folders, and each start waits for the one before it to settle. The same
// small program with one line of Chinese shows what of the difference is the first text's fonts.
// Beside the time to the painting, the processor time (user and system) of each process up to it,
// which a loaded machine distorts less.
//
//   dbus-run-session bench_startup [RUNS]      (default 7 runs of each)
//   QT_QPA_PLATFORM=xcb xvfb-run -a dbus-run-session bench_startup   (offscreen unless set)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Start
{
    double ms = 0;    // from the start of the process to its first painting
    double cpuMs = 0; // the processor time the process used up to it
};

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Start runChild(const QString& program, const QProcessEnvironment& environment,
               const QStringList& arguments = {})
{
    const double cpuBefore = childrenCpuMs();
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
    // The process ends itself once it has painted; its time counts when it has been waited for.
    child.waitForFinished(5000);
    const double cpuMs = childrenCpuMs() - cpuBefore;
    // Every start on a quiet machine: the assistant that a program start has just started (and
    // that ends by itself when one runs already) does not run into the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return {ms, cpuMs};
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
    // The runtime folder must be private to its user, or Qt warns at every start.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QString plugins = QStringLiteral(PELLAM_REPORT_PLUGINS);
    if (environment.contains(QStringLiteral("QT_PLUGIN_PATH")))
        plugins += QLatin1Char(':') + environment.value(QStringLiteral("QT_PLUGIN_PATH"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins);
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("pellamfirstpaint"));

    // The line of Chinese is drawn with the fonts the program takes for its texts: fontconfig told
    // that they are Simplified Chinese, whatever the locale.
    QProcessEnvironment textEnvironment = environment;
    if (!textEnvironment.contains(QStringLiteral("FC_LANG")))
        textEnvironment.insert(QStringLiteral("FC_LANG"), QStringLiteral("zh-cn"));

    runChild(bare, environment); // warm-up of both
    runChild(program, environment);
    std::vector<double> bareMs, programMs, textMs, ratios, textRatios;
    std::vector<double> bareCpu, programCpu, textCpu, cpuRatios, textCpuRatios;
    for (int i = 0; i < runs; ++i) {
        const Start bareStart = runChild(bare, environment);
        const Start programStart = runChild(program, environment);
        const Start textStart = runChild(bare, textEnvironment, {QStringLiteral("text")});
        bareMs.push_back(bareStart.ms);
        programMs.push_back(programStart.ms);
        textMs.push_back(textStart.ms);
        ratios.push_back(programStart.ms / bareStart.ms);
        textRatios.push_back(programStart.ms / textStart.ms);
        bareCpu.push_back(bareStart.cpuMs);
        programCpu.push_back(programStart.cpuMs);
        textCpu.push_back(textStart.cpuMs);
        cpuRatios.push_back(programStart.cpuMs / std::max(bareStart.cpuMs, 1.0));
        textCpuRatios.push_back(programStart.cpuMs / std::max(textStart.cpuMs, 1.0));
    }
    std::printf("platform %s, %d runs of each\n",
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"))), runs);
    std::printf("bare Qt window shown:     median %.0f ms, processor %.0f ms\n", median(bareMs),
                median(bareCpu));
    std::printf("main window shown:        median %.0f ms, processor %.0f ms\n", median(programMs),
                median(programCpu));
    std::printf("bare window with a line of Chinese: median %.0f ms, processor %.0f ms\n", median(textMs),
                median(textCpu));
    std::printf("main / bare, pair by pair: median %.2fx, processor %.2fx  [goal <= 1.5x]\n", median(ratios),
                median(cpuRatios));
    std::printf("main / bare with text:     median %.2fx, processor %.2fx\n", median(textRatios),
                median(textCpuRatios));
    return 0;
}
