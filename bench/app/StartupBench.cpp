// Starts the main program (with its assistant) and a bare Qt window, each as a new process, one
// after the other, and prints the time from starting the process to the first painting of its main
// window, and the median of the pair-by-pair ratios. The children run with their own settings and
// data folders, and each start waits for the one before it to settle.
//
//   dbus-run-session bench_startup [RUNS]      (default 7 runs of each)

#include "FontConfiguration.h"
#include "TarnwickApp.h"
#include "store/properties/readers/DocumentPropertyAccess.h"

#include "PdfComponent.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Tells the parent once a main window has been painted for the first time and the events of that
// painting are handled: the point where the window is on the screen, the same for both children.
class FirstPaintReport : public QObject
{
public:
    FirstPaintReport() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::printf("shown\n");
                std::fflush(stdout);
                std::_Exit(0); // the time to tear down is not part of a start
            });
        }
        return false;
    }
};

int bare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    FirstPaintReport report;
    window.show();
    return app.exec();
}

int program(int argc, char** argv)
{
    FontConfiguration::startLoading();
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("pellam-document"));
    RegisterFullPdfComponent();
    DocumentPropertyAccess properties;
    CTarnwickApp theApp(properties);
    theApp.setProgramFolder(QStringLiteral(PELLAM_ASSISTANT_FOLDER));
    FirstPaintReport report;
    if (!theApp.InitInstance({QCoreApplication::applicationFilePath()}))
        return 1;
    return app.exec();
}

double runChild(const QString& mode, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    while (child.waitForReadyRead(10000)) {
        if (child.readAll().contains("shown"))
            break;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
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
    if (argc > 1 && QByteArray(argv[1]) == "bare")
        return bare(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "program")
        return program(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    runChild(QStringLiteral("bare"), environment); // warm-up of both
    runChild(QStringLiteral("program"), environment);
    std::vector<double> bareMs;
    std::vector<double> programMs;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        bareMs.push_back(runChild(QStringLiteral("bare"), environment));
        programMs.push_back(runChild(QStringLiteral("program"), environment));
        ratios.push_back(programMs.back() / bareMs.back());
    }
    std::printf("bare Qt window shown:     median %.0f ms\n", median(bareMs));
    std::printf("main window shown:        median %.0f ms\n", median(programMs));
    std::printf("main / bare, pair by pair: median %.2fx  [goal <= 1.5x]\n", median(ratios));
    return 0;
}
