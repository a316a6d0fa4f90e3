#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <vector>

// A document being made: its page with the images and text boxes drawn on it, kept as a list
// and drawn with QPdfWriter when it is saved, so that the page may be resized after drawing.
class PdfNewDocument
{
public:
    PdfNewDocument();

    bool setPageSize(QSizeF points);
    QSizeF pageSize() const { return m_page.size; }

    // An image id (from 1) made current, or 0 when the file is no readable image.
    int addImage(const QString& path, int frame);
    QSize imageSize() const;

    // Boxes in points; top is measured as the origin says (PdfCodes::Origin).
    bool drawImage(double left, double top, double width, double height);
    bool drawText(double left, double top, double width, double height, const QString& text, int alignment);

    void setOrigin(int origin) { m_origin = origin; }
    void setFontFamily(const QString& family) { m_family = family; }
    void setTextColor(const QColor& color) { m_color = color; }
    void setPdfA(bool on) { m_pdfA = on; }

    // The document as PDF bytes; empty when it cannot be drawn (no QGuiApplication).
    QByteArray render() const;

private:
    struct Item
    {
        bool isImage = false;
        double left = 0, top = 0, width = 0, height = 0;
        int origin = 0;
        int image = -1;
        QString text;
        QString family;
        QColor color;
        int alignment = 0;
    };
    struct Page
    {
        QSizeF size;
        std::vector<Item> items;
    };

    // An item in this box, measured from the current origin.
    Item boxItem(double left, double top, double width, double height) const;
    void paint(class QPainter& painter) const;

    Page m_page;
    std::vector<QImage> m_images;
    int m_currentImage = -1;
    int m_origin = 0;
    QString m_family;
    QColor m_color = Qt::black;
    bool m_pdfA = false;
};
