#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A PDF written by hand: pages of given sizes and rotations, an optional open action.
struct HandPdf
{
    struct Page
    {
        double width = 612;
        double height = 792;
        int rotate = 0;
    };
    QList<Page> pages = {Page{}};
    // 0: no open action; else [page /XYZ null null zoom] (zoom < 0 writes null).
    int openPage = 0;
    double openZoom = -1;
    // In place of /XYZ: a fit such as "/FitB".
    QByteArray openFit;
    // Extra entries of the Info dictionary, such as "/Company (Pellam)".
    QByteArray info;
};

bool WriteHandPdf(const QString& path, const HandPdf& pdf);

class QImage;

// The whole page at dpi as the window rendered it on its own thread: a white RGB32 bitmap of the
// rotated page's size, painted by the component at its origin. Null when the file does not open.
QImage RenderWholePage(const QString& path, int page, int dpi);
