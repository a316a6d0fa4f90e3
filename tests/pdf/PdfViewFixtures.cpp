/*
 * Builds small PDF files byte by byte for the tests and renders a whole page through the library
 * dispatch, so the view's output can be compared with it. WriteHandPdf gives every object a fixed
 * number: catalog, page tree, info and font first, then a page and its content stream for each
 * page. It records byte offsets while appending and builds the cross-reference table from them.
 * RenderWholePage sizes a white image from the page size, swapping width and height for quarter
 * turns. It then lets the dispatch paint into the image and closes the file.
 */
#include "PdfViewFixtures.h"

#include "pdf/binding/PdfLibraryDispatch.h"
#include "pdf/view/PdfPageRenderer.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <utility>

// Fixed numbering lets references be written before their objects exist: page i (from 0) is object
// 5 + 2i and its content 6 + 2i, so two pages are 5 and 7 with contents 6 and 8. Returns false
// when the file cannot be opened or is not written in full.
bool WriteHandPdf(const QString& path, const HandPdf& pdf)
{
    // Objects: 1 catalog, 2 pages, 3 info, 4 font, then a page and its content per page.
    QList<QByteArray> objects;
    const int n = int(pdf.pages.size());
    QByteArray kids;
    for (int i = 0; i < n; ++i)
        kids += QByteArray::number(5 + 2 * i) + " 0 R ";
    QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R";
    // openPage counts from 1, so page 3 refers to object 5 + 2·2 = 9.
    if (pdf.openPage > 0) {
        const QByteArray zoom = pdf.openZoom < 0 ? QByteArray("null") : QByteArray::number(pdf.openZoom);
        // A non-empty openFit replaces the whole /XYZ tail, so page 3 with "/FitB" gives [9 0 R
        // /FitB].
        const QByteArray how = pdf.openFit.isEmpty() ? "/XYZ null null " + zoom : pdf.openFit;
        catalog += " /OpenAction [" + QByteArray::number(5 + 2 * (pdf.openPage - 1)) + " 0 R " + how + "]";
    }
    catalog += " >>";
    objects << catalog;
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) + " >>";
    // The extra entries are pasted in as they are and must already be valid dictionary syntax.
    objects << "<< /Title (Hand made) /Author (Pellam) " + pdf.info + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < n; ++i) {
        const HandPdf::Page& p = pdf.pages.at(i);
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(p.width) + " " +
                          QByteArray::number(p.height) +
                          "] /Resources << /Font << /F1 4 0 R >> >> /Contents " +
                          QByteArray::number(6 + 2 * i) + " 0 R";
        if (p.rotate)
            page += " /Rotate " + QByteArray::number(p.rotate);
        page += " >>";
        // The stream Length is the byte count of exactly this text; the newlines around it are
        // outside the counted data.
        const QByteArray text = "BT /F1 24 Tf 72 72 Td (Page " + QByteArray::number(i + 1) + ") Tj ET";
        objects << page;
        objects << "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream";
    }
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qint64> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so entry i of offsets is where object
        // i + 1 begins, in the order the table lists them.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qint64 xref = out.size();
    // The count includes the free entry for object 0. Each entry is 20 bytes: a 10-digit offset, a
    // 5-digit generation and the type, each followed by a space, then the newline.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\n";
    // startxref gives the byte where the xref keyword begins, taken before the table was appended.
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    // The write is not attempted when open fails; a short write also returns false.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

QImage RenderWholePage(const QString& path, int page, int dpi)
{
    CPdfLibraryDispatch pdf;
    const int handle = pdf.DAOpenFile(path, QString());
    // A zero handle means the file did not open; the caller gets a null image.
    if (!handle)
        return {};
    double w = pdf.DAGetPageWidth(handle, page);
    double h = pdf.DAGetPageHeight(handle, page);
    const int rotation = pdf.DAPageRotation(handle, page);
    // For 90 or 270 the image takes the page's shown orientation, so a 612 × 792 page becomes 792
    // points wide.
    if (rotation == 90 || rotation == 270)
        std::swap(w, h);
    QImage image(int(PdfPageRenderer::SidePixels(w, dpi)), int(PdfPageRenderer::SidePixels(h, dpi)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope so it is ended before the file is closed and the
        // image returned.
        QPainter painter(&image);
        pdf.DARenderPageToDC(handle, page, dpi, &painter);
    }
    pdf.DACloseFile(handle);
    return image;
}
