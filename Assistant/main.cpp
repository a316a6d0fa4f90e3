#include "Assistant/TarnwickAssistantApp.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <atomic>
#include <csignal>

#include "Platform/pdf/PdfCoreComponent.h"
#include "propertyreaders/DocumentPropertyAccess.h"

namespace {

std::atomic_bool g_endRequested{false};

void requestEnd(int)
{
    g_endRequested = true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At log-out the program is asked to end: running passes stop between files.
    std::signal(SIGTERM, requestEnd);
    std::signal(SIGINT, requestEnd);
    QTimer endWatch;
    QObject::connect(&endWatch, &QTimer::timeout, [] {
        if (g_endRequested)
            QCoreApplication::quit();
    });
    endWatch.start(200);
    // The document structure is all the assistant reads of a PDF.
    RegisterCorePdfComponent();
    CTarnwickAssistantApp assistant(QDBusConnection::sessionBus(), ScanPeriods::FromText(qEnvironmentVariable(
                                                                       "PELLAM_ASSISTANT_SCAN_PERIODS")));
    DocumentPropertyAccess properties;
    assistant.environment().properties = &properties;
    if (!assistant.InitInstance())
        return assistant.exitCode();
    assistant.RunAssistantLoop();
    const int result = QCoreApplication::exec();
    assistant.ExitInstance();
    return result;
}
