#include "AssistantStoreHost.h"
#include "TarnwickAssistantApp.h"

#include <QCoreApplication>
#include <QDBusConnection>

#ifdef PELLAM_HAVE_PDF_CORE
#include "PdfCoreComponent.h"
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AssistantStoreHost host;
    SetStoreHost(&host);
#ifdef PELLAM_HAVE_PDF_CORE
    // The document structure is all the assistant reads of a PDF.
    RegisterCorePdfComponent();
#endif
    CTarnwickAssistantApp assistant(QDBusConnection::sessionBus(), ScanPeriods::FromText(qEnvironmentVariable(
                                                                       "PELLAM_ASSISTANT_SCAN_PERIODS")));
    if (!assistant.InitInstance())
        return assistant.exitCode();
    assistant.RunAssistantLoop();
    const int result = QCoreApplication::exec();
    assistant.ExitInstance();
    SetStoreHost(nullptr);
    return result;
}
