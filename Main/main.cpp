#include "TarnwickApp.h"

#include <QApplication>

#ifdef PELLAM_HAVE_PDFCOMPONENT
#include "PdfComponent.h"
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("pellam-document"));
#ifdef PELLAM_HAVE_PDFCOMPONENT
    RegisterFullPdfComponent();
#endif
    CTarnwickApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments()))
        return theApp.ExitInstance();
    const int result = app.exec();
    theApp.ExitInstance();
    return result;
}
