#include "MainFrame.h"
#include "TarnwickApp.h"
#include "TerminationWatch.h"

#include <QApplication>

#include "PdfComponent.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("pellam-document"));
    RegisterFullPdfComponent();
    CTarnwickApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments()))
        return theApp.ExitInstance();
    // A logout or a lost session bus ends the program as the user's closing of the window does:
    // the libraries open now stay recorded as open.
    TerminationWatch termination([&theApp] {
        if (CMainFrame* frame = theApp.mainFrame())
            frame->close();
        QCoreApplication::quit();
    });
    const int result = app.exec();
    theApp.ExitInstance();
    return result;
}
