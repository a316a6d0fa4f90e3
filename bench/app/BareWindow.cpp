// The floor of the start bench: an empty main window of the main program's size, in a program of
// its own that links nothing but Qt's widgets.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
