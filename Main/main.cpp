#include "TarnwickApp.h"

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
    const int result = app.exec();
    theApp.ExitInstance();
    return result;
}
