/*
 * Builds a one-page PDF from a recorded list of drawing items. addImage loads images into m_images
 * and makes the latest one current. drawImage and drawText check a box and append an Item that
 * captures the current origin, font family, colour and image, so later setter calls do not change
 * items already drawn. render replays the list through paint onto a QPdfWriter at 72 dpi, sized by
 * layoutFor to the page size in force at that moment.
 */
#include "Platform/pdf/PdfNewDocument.h"

#include "Platform/pdf/PdfCodes.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr double kMaxPageSide = 14400; // points; PDF's own limit
constexpr double kFontSize = 12;
// A text box holds a few thousand characters at most; laying out more only costs time.
constexpr int kMaxTextLength = 65536;

// A box may lie off the page, up to 144000 points away in any direction; NaN, infinity and
// non-positive sizes are refused.
bool validBox(double left, double top, double width, double height)
{
    for (double v : {left, top, width, height}) {
        if (!std::isfinite(v) || std::abs(v) > 10 * kMaxPageSide)
            return false;
    }
    return width > 0 && height > 0;
}

QPageLayout layoutFor(QSizeF size)
{
    // QPageSize takes the portrait size and the orientation is set separately, so 842 x 595
    // becomes a 595 x 842 page in landscape. A square page counts as portrait.
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

} // namespace

PdfNewDocument::PdfNewDocument()
{
    // A4 in points, about 595 x 842.
    m_page.size = QPageSize(QPageSize::A4).size(QPageSize::Point);
}

bool PdfNewDocument::setPageSize(QSizeF points)
{
    // The condition is written as a negation so that a NaN side fails every comparison and is
    // refused. Each side must be from 1 to 14400 points.
    if (!(points.width() >= 1 && points.width() <= kMaxPageSide && points.height() >= 1 &&
          points.height() <= kMaxPageSide))
        return false;
    m_page.size = points;
    return true;
}

int PdfNewDocument::addImage(const QString& path, int frame)
{
    QImageReader reader(path);
    // Applies the image's orientation metadata, so the stored size is the size as displayed.
    reader.setAutoTransform(true);
    // frame counts from 1. A value of 0 or 1 reads the first frame, and a frame past the end gives
    // 0.
    if (frame > 1 && !reader.jumpToImage(frame - 1))
        return 0;
    QImage image = reader.read();
    if (image.isNull())
        return 0;
    m_images.push_back(std::move(image));
    m_currentImage = int(m_images.size()) - 1;
    // The id is the index plus one, so 0 stays free to mean failure.
    return m_currentImage + 1;
}

QSize PdfNewDocument::imageSize() const
{
    return m_currentImage < 0 ? QSize() : m_images[size_t(m_currentImage)].size();
}

PdfNewDocument::Item PdfNewDocument::boxItem(double left, double top, double width, double height) const
{
    Item item;
    item.left = left;
    item.top = top;
    item.width = width;
    item.height = height;
    // The origin is captured now, so a later setOrigin does not move boxes already drawn.
    item.origin = m_origin;
    return item;
}

bool PdfNewDocument::drawImage(double left, double top, double width, double height)
{
    if (m_currentImage < 0 || !validBox(left, top, width, height))
        return false;
    Item item = boxItem(left, top, width, height);
    item.isImage = true;
    item.image = m_currentImage;
    m_page.items.push_back(item);
    return true;
}

bool PdfNewDocument::drawText(double left, double top, double width, double height, const QString& text,
                              int alignment)
{
    if (!validBox(left, top, width, height) || alignment < 0 || alignment > PdfCodes::AlignRight)
        return false;
    Item item = boxItem(left, top, width, height);
    item.text = text.left(kMaxTextLength);
    item.family = m_family;
    item.color = m_color;
    item.alignment = alignment;
    m_page.items.push_back(item);
    return true;
}

void PdfNewDocument::paint(QPainter& painter) const
{
    for (const Item& item : m_page.items) {
        // Qt draws from the top-left corner; the PDF origin counts top upwards from the bottom.
        const double y = item.origin == PdfCodes::OriginTopLeft ? item.top : m_page.size.height() - item.top;
        const QRectF box(item.left, y, item.width, item.height);
        if (item.isImage) {
            painter.drawImage(box, m_images[size_t(item.image)]);
            continue;
        }
        QFont font = item.family.isEmpty() ? QFont() : QFont(item.family);
        font.setPointSizeF(kFontSize);
        painter.setFont(font);
        painter.setPen(item.color);
        const int align = item.alignment == PdfCodes::AlignCentre  ? Qt::AlignHCenter
                          : item.alignment == PdfCodes::AlignRight ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
        painter.save();
        // The clip keeps wrapped text that overflows the box from spilling onto the page, and
        // restore drops it before the next item.
        painter.setClipRect(box);
        painter.drawText(box, align | Qt::AlignTop | Qt::TextWordWrap, item.text);
        painter.restore();
    }
}

QByteArray PdfNewDocument::render() const
{
    // Text needs the GUI's font database.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dpi, one painter unit is one point, so item boxes need no scaling.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Pellam Document"));
        if (m_pdfA)
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setPageLayout(layoutFor(m_page.size));
        QPainter painter;
        // If the painter cannot begin on the writer, the result is empty bytes, as when there is
        // no GUI application.
        if (!painter.begin(&writer))
            return {};
        paint(painter);
        // Ending the painter completes the PDF into the buffer before the bytes are returned.
        painter.end();
    }
    return bytes;
}
