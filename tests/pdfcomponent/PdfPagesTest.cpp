/*
 * Exercises the handle-based reading side of PdfComponent against a three-page fixture whose pages
 * differ in size and rotation. DAOpenFile returns a handle that every other DA call takes,
 * together with a page given by number or by a reference from DAFindPage. A handle stays valid
 * until DACloseFile and belongs only to the instance that opened it. The tests cover geometry, BMP
 * rendering, painting onto a device context, text extraction, saving a copy, passwords and use
 * from several threads. Each one also checks that bad handles, pages or values are refused.
 */
#include "PdfFixture.h"
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfDeviceContext.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class PdfPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PdfFixture::Spec spec;
        // Each entry gives width, height, rotation and text, in points and degrees; rotations 90
        // and 270 are what give the render test its swapped sizes.
        spec.pages = {
            {612, 792, 0, "Hello page one"},
            {595, 842, 90, "Hello page two"},
            {300, 200, 270, "Hello page three"},
        };
        file = dir.filePath("pages.pdf");
        ASSERT_TRUE(PdfFixture::write(file, spec));
    }

    QTemporaryDir dir;
    QString file;
};

// Reads a little-endian 32-bit value at a byte offset, which is how the BMP header stores its
// fields.
quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

TEST_F(PdfPages, GeometryIsUnrotatedWithTheRotationApart)
{
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    ASSERT_NE(h, 0);
    ASSERT_EQ(pdf.DAGetPageCount(h), 3);
    const struct
    {
        int page;
        double width, height;
        int rotation;
    } cases[] = {{1, 612, 792, 0}, {2, 595, 842, 90}, {3, 300, 200, 270}};
    for (const auto& c : cases) {
        const int ref = pdf.DAFindPage(h, c.page);
        ASSERT_NE(ref, 0);
        EXPECT_DOUBLE_EQ(pdf.DAGetPageWidth(h, ref), c.width);
        EXPECT_DOUBLE_EQ(pdf.DAGetPageHeight(h, ref), c.height);
        EXPECT_EQ(pdf.DAPageRotation(h, ref), c.rotation);
    }
    // Page numbers count from 1, so 0 and anything past the count give no reference.
    EXPECT_EQ(pdf.DAFindPage(h, 0), 0);
    EXPECT_EQ(pdf.DAFindPage(h, 4), 0);
    EXPECT_EQ(pdf.DAGetPageWidth(h, 4), 0.0);
    // h + 1 is a handle this instance never issued.
    EXPECT_EQ(pdf.DAGetPageCount(h + 1), 0);
    EXPECT_EQ(pdf.DACloseFile(h), 1);
    // After closing, the handle is dead: calls on it return 0, and closing it again fails.
    EXPECT_EQ(pdf.DAGetPageCount(h), 0);
    EXPECT_EQ(pdf.DACloseFile(h), 0);
}

TEST_F(PdfPages, RenderedBitmapHasTheHeaderTheCallersRead)
{
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    ASSERT_NE(h, 0);
    const struct
    {
        int page, dpi, width, height;
    } cases[] = {{1, 72, 612, 792}, {1, 96, 816, 1056}, {2, 72, 842, 595}, {3, 36, 100, 150}};
    for (const auto& c : cases) {
        const QByteArray bmp = pdf.DARenderPageToVariant(h, pdf.DAFindPage(h, c.page), 0, c.dpi);
        ASSERT_GT(bmp.size(), 54);
        EXPECT_TRUE(bmp.startsWith("BM"));
        // Offset 2 holds the whole file size, which must equal the size of the returned array.
        EXPECT_EQ(le32(bmp, 2), quint32(bmp.size()));
        const quint32 offset = le32(bmp, 10);
        // Pixel data starts at 54, right after the 14-byte file header and the 40-byte
        // BITMAPINFOHEADER checked next.
        EXPECT_EQ(offset, 54u);
        EXPECT_EQ(le32(bmp, 14), 40u);
        EXPECT_EQ(int(le32(bmp, 18)), c.width);
        EXPECT_EQ(int(le32(bmp, 22)), c.height);
        // Offset 28 holds the bits per pixel; 24 means three bytes per pixel with no palette.
        EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24);
        // Each row is padded up to a multiple of 4 bytes: a width of 842 needs 2526 bytes, which
        // rounds up to 2528.
        const int row = (c.width * 3 + 3) & ~3;
        // No bytes may follow the pixels: for page 2 at 72 dpi the size is 54 + 2528 * 595.
        EXPECT_EQ(bmp.size(), int(offset) + row * c.height);
        QImage image;
        ASSERT_TRUE(image.loadFromData(bmp, "BMP"));
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        // White paper with dark text somewhere on it.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
        // Scans until the first pixel with a gray level below 100; the page's text must leave at
        // least one such pixel.
        bool dark = false;
        for (int y = 0; y < image.height() && !dark; ++y)
            for (int x = 0; x < image.width() && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 100;
        EXPECT_TRUE(dark) << c.page;
    }
    // A dpi of 0 or 100000, and page 9 of a three-page file, each give an empty array instead of a
    // bitmap.
    EXPECT_TRUE(pdf.DARenderPageToVariant(h, 1, 0, 0).isEmpty());
    EXPECT_TRUE(pdf.DARenderPageToVariant(h, 1, 0, 100000).isEmpty());
    EXPECT_TRUE(pdf.DARenderPageToVariant(h, 9, 0, 72).isEmpty());
}

TEST_F(PdfPages, RenderingToAPainterMatchesTheBitmap)
{
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    QImage target(842, 595, QImage::Format_RGB32);
    // The red fill shows which pixels the render left untouched.
    target.fill(Qt::red);
    {
        QPainter painter(&target);
        PdfDeviceContext dc(&painter);
        EXPECT_EQ(pdf.DARenderPageToDC(h, 2, 72, dc.handle()), 1);
        // An offset handle is not a device context the component knows, so the call fails.
        EXPECT_EQ(pdf.DARenderPageToDC(h, 2, 72, dc.handle() + 1000), 0);
    }
    QImage bmp;
    ASSERT_TRUE(bmp.loadFromData(pdf.DARenderPageToVariant(h, 2, 0, 72), "BMP"));
    // Rendering through the painter must give exactly the pixels of the BMP path at the same dpi.
    EXPECT_EQ(target.convertToFormat(QImage::Format_RGB32), bmp.convertToFormat(QImage::Format_RGB32));
    // A wider bitmap gets the page at its left and keeps the rest as it was.
    QImage wide(900, 595, QImage::Format_RGB32);
    wide.fill(Qt::red);
    {
        QPainter painter(&wide);
        PdfDeviceContext dc(&painter);
        EXPECT_EQ(pdf.DARenderPageToDC(h, 2, 72, dc.handle()), 1);
    }
    EXPECT_EQ(wide.copy(0, 0, 842, 595), bmp.convertToFormat(QImage::Format_RGB32));
    // Column 899 lies past the 842-pixel page, so it keeps the red fill.
    EXPECT_EQ(wide.pixelColor(899, 300), QColor(Qt::red));
    // A device context built without a painter yields a handle that rendering refuses.
    PdfDeviceContext gone(nullptr);
    EXPECT_EQ(pdf.DARenderPageToDC(h, 1, 72, gone.handle()), 0);
}

TEST_F(PdfPages, TextIsExtractedPerPage)
{
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    EXPECT_TRUE(pdf.DAExtractPageText(h, 1, 7).contains("Hello page one"));
    EXPECT_TRUE(pdf.DAExtractPageText(h, 2, 7).contains("Hello page two"));
    EXPECT_FALSE(pdf.DAExtractPageText(h, 2, 7).contains("Hello page one"));
    // A page past the count gives an empty string and sets InvalidArgument.
    EXPECT_EQ(pdf.DAExtractPageText(h, 4, 7), QString());
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::InvalidArgument);
}

TEST_F(PdfPages, SaveAsCopiesTheOpenedFileEvenOverItself)
{
    const QByteArray original = PdfFixture::readAll(file);
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    ASSERT_EQ(pdf.DASaveAsFile(h, dir.filePath("copy.pdf")), 1);
    EXPECT_EQ(PdfFixture::readAll(dir.filePath("copy.pdf")), original);
    // Saving over the opened file itself must leave its bytes unchanged and the handle still
    // usable.
    ASSERT_EQ(pdf.DASaveAsFile(h, file), 1);
    EXPECT_EQ(PdfFixture::readAll(file), original);
    EXPECT_EQ(pdf.DAGetPageCount(h), 3);
    // A missing folder and an unknown handle each make the save fail.
    EXPECT_EQ(pdf.DASaveAsFile(h, dir.filePath("no/such/folder.pdf")), 0);
    EXPECT_EQ(pdf.DASaveAsFile(h + 1, dir.filePath("x.pdf")), 0);
}

TEST_F(PdfPages, HandlesAreIndependentAndPasswordsAreHonoured)
{
    PdfFixture::Spec spec;
    spec.encryption = PdfFixture::Encryption::Aes256;
    spec.userPassword = "用户";
    spec.pages = {{612, 792, 0, "Secret page"}};
    const QString locked = dir.filePath("locked.pdf");
    ASSERT_TRUE(PdfFixture::write(locked, spec));

    PdfComponent pdf;
    const int a = pdf.DAOpenFile(file, QString());
    // Without the user password the encrypted file does not open, and the error code says a
    // password is needed.
    EXPECT_EQ(pdf.DAOpenFile(locked, QString()), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::PasswordRequired);
    const int b = pdf.DAOpenFile(locked, QStringLiteral("用户"));
    ASSERT_NE(b, 0);
    // Handles from one instance are distinct, and closing a leaves b working.
    EXPECT_NE(a, b);
    EXPECT_TRUE(pdf.DAExtractPageText(b, 1, 7).contains("Secret page"));
    EXPECT_EQ(pdf.DACloseFile(a), 1);
    EXPECT_EQ(pdf.DAGetPageCount(b), 1);

    // A second instance beside the first owns its own files.
    PdfComponent other;
    // b was issued by pdf, so other does not know it.
    EXPECT_EQ(other.DAGetPageCount(b), 0);
    const int c = other.DAOpenFile(file, QString());
    EXPECT_EQ(other.DAGetPageCount(c), 3);
    // Opening a file in other leaves pdf's handle b working.
    EXPECT_EQ(pdf.DAGetPageCount(b), 1);
}

// Each thread makes and uses its own instance; nothing of MuPDF or qpdf is shared between them.
TEST_F(PdfPages, InstancesOnSeveralThreadsAtOnceAgree)
{
    PdfComponent reference;
    const int h = reference.DAOpenFile(file, QString());
    // The reference render and text are made once, on the main thread, and each thread compares
    // against them byte for byte.
    const QByteArray expectedPage = reference.DARenderPageToVariant(h, 2, 0, 96);
    const QString expectedText = reference.DAExtractPageText(h, 3, 7);
    // Each thread writes only its own element, so the counts need no lock; the joins below make
    // them visible before they are read.
    std::vector<int> agreed(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < agreed.size(); ++t) {
        threads.emplace_back([&, t] {
            PdfComponent pdf;
            for (int round = 0; round < 5; ++round) {
                const int mine = pdf.DAOpenFile(file, QString());
                // A round counts only if all four checks hold; LoadFromFile and PageCount test the
                // non-handle path within the same instance.
                const bool same = pdf.DARenderPageToVariant(mine, 2, 0, 96) == expectedPage &&
                                  pdf.DAExtractPageText(mine, 3, 7) == expectedText &&
                                  pdf.LoadFromFile(file, QString()) == 1 && pdf.PageCount() == 3;
                pdf.DACloseFile(mine);
                agreed[t] += same ? 1 : 0;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Every thread must have agreed in all 5 rounds.
    for (int count : agreed)
        EXPECT_EQ(count, 5);
}
