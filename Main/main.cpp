#include "app/DocumentPropertyLoading.h"
#include "app/FontConfiguration.h"
#include "app/PdfComponentLoading.h"
#include "app/TarnwickApp.h"
#include "app/TerminationWatch.h"
#include "frame/MainFrame.h"

#include <QApplication>
int main(int argc, char** argv)
{
    FontConfiguration::startLoading();
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("pellam-document"));
    RegisterPdfComponentOnFirstUse();
    LazyDocumentPropertyAccess properties;
    CTarnwickApp theApp(properties);
    // A logout or a lost session bus ends the program as the user's closing of the window does:
    // the libraries open now stay recorded as open. Watched from before the start, so a signal
    // during it is handled once the event loop runs.
    TerminationWatch termination([&theApp] {
        if (CMainFrame* frame = theApp.mainFrame())
            frame->close();
        QCoreApplication::quit();
    });
    if (!theApp.InitInstance(QCoreApplication::arguments()))
        return theApp.ExitInstance();
    const int result = app.exec();
    theApp.ExitInstance();
    return result;
}
