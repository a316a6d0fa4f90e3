// The page methods through the binding, against the full component (pages on MuPDF).
#include "PdfFixtures.h"
#include "PdfMethodTable.h"
#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfComponentRegistry.h"
#include "pdf/binding/PdfLibraryDispatch.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

class PdfBindingFullComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test gets a new two-page file in its own temporary directory, with 612 by 792 point
        // pages and the default page text.
        RegisterFullPdfComponent();
        file = dir.filePath(QStringLiteral("pages.pdf"));
        PdfFixture fixture;
        fixture.pages = 2;
        ASSERT_TRUE(WritePdfFixture(file, fixture));
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(PdfBindingFullComponentTest, GeometryTextAndClose)
{
    CPdfLibraryDispatch pdf;
    ASSERT_TRUE(pdf.Created());
    const int handle = pdf.DAOpenFile(file, QString());
    ASSERT_NE(handle, 0);
    EXPECT_EQ(pdf.DAGetPageCount(handle), 2);
    const int page = pdf.DAFindPage(handle, 2);
    ASSERT_NE(page, 0);
    // These sizes come from the MediaBox that WritePdfFixture gives every page.
    EXPECT_DOUBLE_EQ(pdf.DAGetPageWidth(handle, page), 612.0);
    EXPECT_DOUBLE_EQ(pdf.DAGetPageHeight(handle, page), 792.0);
    EXPECT_EQ(pdf.DAPageRotation(handle, page), 0);
    EXPECT_TRUE(pdf.DAExtractPageText(handle, page).contains(QStringLiteral("Hello Pellam")));
    // The file has two pages, so 3 is past the end and yields 0.
    EXPECT_EQ(pdf.DAFindPage(handle, 3), 0);
    pdf.DACloseFile(handle);
    EXPECT_EQ(pdf.DAGetPageCount(handle), 0) << "a closed handle answers nothing, not the earlier count";
    EXPECT_EQ(pdf.DAOpenFile(dir.filePath(QStringLiteral("missing.pdf")), QString()), 0);
}

TEST_F(PdfBindingFullComponentTest, RendersBitmapBytesAndIntoAPainter)
{
    CPdfLibraryDispatch pdf;
    const int handle = pdf.DAOpenFile(file, QString());
    ASSERT_NE(handle, 0);
    const int page = pdf.DAFindPage(handle, 1);

    // At 36 dpi a 612 by 792 point page is half size: 612 * 36 / 72 = 306 by 792 * 36 / 72 = 396
    // pixels.
    const QByteArray bmp = pdf.DARenderPageToVariant(handle, page, 36);
    // A BMP starts with a 14-byte file header and a 40-byte info header. Offset 2 holds the file
    // size, 18 the width and 22 the height, all little-endian.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 2), quint32(bmp.size()));
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 18), 306);
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 22), 396);

    QImage image(306, 396, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter is scoped so that it finishes before the pixels are counted.
        QPainter painter(&image);
        EXPECT_EQ(pdf.DARenderPageToDC(handle, page, 36, &painter), 1);
    }
    int dark = 0;
    // Counts pixels darker than mid-gray on the white background.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 0) << "the page's text was painted";
}

TEST_F(PdfBindingFullComponentTest, HasEveryMethodTheBindingCalls)
{
    const auto component = PdfComponentRegistry::Create(PdfComponentRegistry::kPdfLibraryProgId);
    ASSERT_NE(component, nullptr);
    // One failure per missing entry, named by its signature.
    for (const PdfMethodSignature& signature : kPdfMethodTable)
        EXPECT_TRUE(HasPdfMethod(*component, signature)) << signature.name;
}

} // namespace
