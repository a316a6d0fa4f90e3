/*
 * Builds PDFs from nothing with PdfComponent and reads them back through a second instance to
 * check what was written. The calls run in a fixed order: NewDocument first, then page setup,
 * fonts, colour and drawing, and SaveToFile last. Information values set on the writer are read
 * back after LoadFromFile on the reader. The last test shows that drawing and saving fail, with an
 * error code, when no new document is open or after a load has ended it.
 */
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfComponent.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <gtest/gtest.h>

namespace {

// Folds text to NFKC, so compatibility forms that an extractor may return for some ideographs
// compare equal to the ordinary characters written by the test.
QString unified(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

} // namespace

// The image conversion's road: new document, image, page of the image's size, drawn, saved.
TEST(PdfNewDocument, AnImageBecomesAPageOfItsSize)
{
    QTemporaryDir dir;
    QImage image(320, 200, QImage::Format_RGB32);
    // A solid blue fill gives a colour the rendered page can be checked against without knowing
    // where any edge falls.
    image.fill(Qt::blue);
    const QString png = dir.filePath("b.png");
    ASSERT_TRUE(image.save(png));
    const QString out = dir.filePath("b.pdf");

    PdfComponent pdf;
    ASSERT_NE(pdf.NewDocument(), 0);
    ASSERT_NE(pdf.AddImageFromFile(png, 1), 0);
    ASSERT_EQ(pdf.ImageWidth(), 320);
    ASSERT_EQ(pdf.ImageHeight(), 200);
    ASSERT_NE(pdf.SetPageDimensions(pdf.ImageWidth(), pdf.ImageHeight()), 0);
    // Draws over the whole page: x is 0, y equals the image height, and the box has the image's
    // own width and height, so every point of the 320 by 200 page is covered.
    ASSERT_NE(pdf.DrawImage(0, pdf.ImageHeight(), pdf.ImageWidth(), pdf.ImageHeight()), 0);
    EXPECT_EQ(pdf.SetInformation(2, QStringLiteral("图像")), 1);
    EXPECT_EQ(pdf.SetInformation(1, "Author"), 1);
    ASSERT_NE(pdf.SaveToFile(out), 0);

    PdfComponent reader;
    const int h = reader.DAOpenFile(out, QString());
    ASSERT_NE(h, 0);
    EXPECT_EQ(reader.DAGetPageCount(h), 1);
    EXPECT_NEAR(reader.DAGetPageWidth(h, 1), 320, 0.5);
    EXPECT_NEAR(reader.DAGetPageHeight(h, 1), 200, 0.5);
    QImage page;
    ASSERT_TRUE(page.loadFromData(reader.DARenderPageToVariant(h, 1, 0, 72), "BMP"));
    // At 72 dpi a 320 by 200 point page renders to 320 by 200 pixels, so (160, 100) is its centre,
    // well away from any edge.
    const QColor middle = page.pixelColor(160, 100);
    EXPECT_LT(middle.red(), 40);
    EXPECT_GT(middle.blue(), 200);
    // Information values are read through LoadFromFile, which is separate from the DA handle
    // opened above.
    ASSERT_EQ(reader.LoadFromFile(out, QString()), 1);
    EXPECT_EQ(reader.GetInformation(2), QStringLiteral("图像"));
    EXPECT_EQ(reader.GetInformation(1), "Author");

    // A failed image load is reported through LastErrorCode, and a zero page width is refused.
    EXPECT_EQ(pdf.AddImageFromFile(dir.filePath("missing.png"), 1), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::ImageUnreadable);
    EXPECT_EQ(pdf.SetPageDimensions(0, 100), 0);
}

// The text preview's road: a B5 page with a Chinese text box from the top-left corner.
TEST(PdfNewDocument, AChineseTextBoxIsSavedAndFoundAgain)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("Tarnwick_Preview.pdf");
    const QString text = QStringLiteral("沛澜智慧文档管理\n第二行：中文预览，金、爐、樂 test 123");
    PdfComponent pdf;
    ASSERT_NE(pdf.NewDocument(), 0);
    EXPECT_EQ(pdf.SetPDFAMode(2), 1);
    EXPECT_EQ(pdf.SetOrigin(1), 1);
    // Key 0 takes a version; the unknown value is refused and returns 0.
    EXPECT_EQ(pdf.SetInformation(0, "1.9"), 0); // no such version: the file keeps its own
    for (int key = 1; key <= 6; ++key)
        EXPECT_EQ(pdf.SetInformation(key, QStringLiteral("占位 %1").arg(key)), 1);
    EXPECT_NE(pdf.AddCJKFont(1), 0);
    EXPECT_NE(pdf.AddCJKFont(5), 0);
    // Font choices 1 and 5 are accepted, while 9 is refused.
    EXPECT_EQ(pdf.AddCJKFont(9), 0);
    EXPECT_EQ(pdf.SetPageSize("B5"), 1);
    EXPECT_EQ(pdf.SetPageSize("no such paper"), 0);
    EXPECT_EQ(pdf.SetTextColor(0, 0, 0), 1);
    EXPECT_EQ(pdf.DrawTextBox(25, 25, 400, 680, text, 1), 1);
    ASSERT_EQ(pdf.SaveToFile(out), 1);

    PdfComponent reader;
    const int h = reader.DAOpenFile(out, QString());
    ASSERT_NE(h, 0);
    // B5 is 176 by 250 mm; at 72 points per 25.4 mm that gives 498.9 by 708.7 points.
    EXPECT_NEAR(reader.DAGetPageWidth(h, 1), 498.9, 1);
    EXPECT_NEAR(reader.DAGetPageHeight(h, 1), 708.7, 1);
    const QString found = unified(reader.DAExtractPageText(h, 1, 7));
    EXPECT_TRUE(found.contains(QStringLiteral("沛澜智慧文档管理"))) << qPrintable(found);
    EXPECT_TRUE(found.contains(QStringLiteral("中文预览"))) << qPrintable(found);
    EXPECT_TRUE(found.contains(QStringLiteral("金、爐、樂"))) << qPrintable(found);
    ASSERT_EQ(reader.LoadFromFile(out, QString()), 1);
    for (int key = 1; key <= 6; ++key)
        EXPECT_EQ(reader.GetInformation(key), QStringLiteral("占位 %1").arg(key));
    EXPECT_GE(reader.FindFonts(), 1);
    // The PDF/A metadata packet says what the information dictionary says.
    QPDF saved;
    saved.processFile(QFile::encodeName(out).constData());
    const std::shared_ptr<Buffer> xmp =
        saved.getRoot().getKey("/Metadata").getStreamData(qpdf_dl_generalized);
    const QString packet =
        QString::fromUtf8(reinterpret_cast<const char*>(xmp->getBuffer()), qsizetype(xmp->getSize()));
    // Value 2 must appear inside an rdf:li element of the packet, matching what the information
    // dictionary holds.
    EXPECT_TRUE(packet.contains(QStringLiteral(">占位 2</rdf:li>"))) << qPrintable(packet);
}

TEST(PdfNewDocument, CreationNeedsANewDocument)
{
    PdfComponent pdf;
    // Before NewDocument, drawing fails and reports NoDocument.
    EXPECT_EQ(pdf.DrawTextBox(0, 0, 10, 10, "x", 1), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::NoDocument);
    EXPECT_EQ(pdf.SetPageSize("A4"), 0);
    EXPECT_EQ(pdf.ImageWidth(), 0);
    ASSERT_EQ(pdf.NewDocument(), 1);
    // NewDocument alone gives no image, so the width stays 0 and DrawImage below has nothing to
    // draw.
    EXPECT_EQ(pdf.ImageWidth(), 0); // no image yet
    EXPECT_EQ(pdf.DrawImage(0, 0, 10, 10), 0);
    // A negative width is refused even with a document open.
    EXPECT_EQ(pdf.DrawTextBox(0, 0, -1, 10, "x", 1), 0);
    // Loading a file ends the new document.
    EXPECT_EQ(pdf.LoadFromFile("/nonexistent.pdf", QString()), 0);
    // After the failed load the earlier new document is gone, so both drawing and saving fail.
    EXPECT_EQ(pdf.DrawTextBox(0, 0, 10, 10, "x", 1), 0);
    QTemporaryDir dir;
    EXPECT_EQ(pdf.SaveToFile(dir.filePath("x.pdf")), 0);
}
