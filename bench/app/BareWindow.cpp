// The floor of the start bench: an empty main window of the main program's size, in a program of
// its own that links nothing but Qt's widgets. With "text" it shows one line of Chinese as well,
// which tells apart what the first text of a window costs (its fonts, with their fallbacks).

#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    if (argc > 1 && QByteArray(argv[1]) == "text")
        window.setCentralWidget(new QLabel(QStringLiteral("沛澜智慧文档管理")));
    window.show();
    return app.exec();
}
