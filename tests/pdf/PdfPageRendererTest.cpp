// The PDF window's renderer: a thread of its own with a component instance of its own, parts of
// pages painted exactly as the whole page, only the newest request answered.
#include "pdf/view/PdfPageRenderer.h"
#include "PdfViewFixtures.h"
#include "Platform/pdf/PdfComponent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <vector>

namespace {

class PdfPageRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterFullPdfComponent();
        // Direct: recorded on the thread that emits, to see which one that is.
        QObject::connect(
            &renderer, &PdfPageRenderer::rendered, &renderer,
            [this](const PdfTile& tile) {
                QMutexLocker lock(&mutex);
                tiles.push_back(tile);
                threads.push_back(QThread::currentThread());
            },
            Qt::DirectConnection);
    }

    QString write(const HandPdf& pdf)
    {
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        EXPECT_TRUE(WriteHandPdf(path, pdf));
        return path;
    }

    size_t count()
    {
        QMutexLocker lock(&mutex);
        return tiles.size();
    }

    PdfTile waitForTile(size_t n)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return count() >= n; }, 20000));
        QMutexLocker lock(&mutex);
        return tiles.size() >= n ? tiles[n - 1] : PdfTile{};
    }

    QTemporaryDir dir;
    PdfPageRenderer renderer;
    QMutex mutex;
    std::vector<PdfTile> tiles;
    std::vector<QThread*> threads;
};

bool allWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

// The text "Page 1" sits an inch from the bottom-left corner; at 384 dpi a 612 x 792 page is
// 3264 x 4224 pixels, the text about (384, 3700).
TEST_F(PdfPageRendererTest, PartsAreTheWholePagesPixelsAndComeFromTheWorkersThread)
{
    HandPdf pdf;
    pdf.pages = {HandPdf::Page{612, 792, 0}, HandPdf::Page{612, 792, 90}};
    const QString path = write(pdf);
    struct Case
    {
        int page;
        int dpi;
        QRect rect;
    };
    const Case cases[] = {
        {1, 96, QRect(0, 0, 816, 1056)},       // the whole page
        {1, 384, QRect(300, 3600, 900, 300)},  // around the text
        {1, 384, QRect(3000, 4000, 600, 600)}, // over the bottom-right corner
        {2, 384, QRect(250, 250, 400, 800)},   // a page on its side, the text turned
        {2, 384, QRect(1000, 1000, 1, 1)},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        renderer.Request({++n, path, 0, c.page, c.dpi, c.rect});
        const PdfTile tile = waitForTile(n);
        EXPECT_EQ(tile.request.serial, n);
        EXPECT_EQ(tile.request.rect, c.rect);
        EXPECT_EQ(tile.image.size(), c.rect.size());
        const QImage whole = RenderWholePage(path, c.page, c.dpi);
        ASSERT_FALSE(whole.isNull());
        const QRect inside = c.rect & whole.rect();
        EXPECT_EQ(tile.image.copy(inside.translated(-c.rect.topLeft())), whole.copy(inside)) << n;
        // Beyond the page the part stays white.
        if (inside != c.rect) {
            QImage beyond = tile.image.copy();
            const QRect in = inside.translated(-c.rect.topLeft());
            for (int y = in.top(); y <= in.bottom(); ++y) {
                for (int x = in.left(); x <= in.right(); ++x)
                    beyond.setPixel(x, y, qRgb(255, 255, 255));
            }
            EXPECT_TRUE(allWhite(beyond)) << n;
        }
        if (n == 2 || n == 4) {
            EXPECT_FALSE(allWhite(tile.image)) << "no text in case " << n;
        }
    }
    QMutexLocker lock(&mutex);
    for (QThread* thread : threads)
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
}

// Images are decoded and scaled for the part only; the pixels are the whole page's all the same.
TEST_F(PdfPageRendererTest, PartsOfScaledImagesAreTheWholePagesPixels)
{
    const QString path = dir.filePath(QStringLiteral("image.pdf"));
    {
        QImage picture(317, 211, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
        }
        QPdfWriter writer(path);
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.drawImage(QRectF(40, 60, 500, 333), picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(100, 420, 160, 240), picture.scaled(40, 60));
    }
    const QRect parts[] = {QRect(0, 0, 700, 500), QRect(517, 611, 1003, 777), QRect(1, 2000, 1200, 1300)};
    size_t n = 0;
    const QImage whole = RenderWholePage(path, 1, 384);
    ASSERT_FALSE(whole.isNull());
    for (const QRect& rect : parts) {
        renderer.Request({++n, path, 0, 1, 384, rect});
        const PdfTile tile = waitForTile(n);
        EXPECT_FALSE(allWhite(tile.image)) << n;
        EXPECT_EQ(tile.image, whole.copy(rect)) << n;
    }
}

TEST_F(PdfPageRendererTest, OnlyTheNewestRequestIsRendered)
{
    const QString path = write(HandPdf{});
    renderer.Suspend();
    for (quint64 serial = 1; serial <= 5; ++serial)
        renderer.Request({serial, path, 0, 1, 96, QRect(0, 0, 100, 100)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.Idle(); }, 20000));
    EXPECT_EQ(count(), 0u) << "rendered while suspended";
    renderer.Resume();
    EXPECT_EQ(waitForTile(1).request.serial, 5u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.Idle(); }, 20000));
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(renderer.DroppedRequests(), 4);
}

// The worker keeps its copy open between requests; a new generation opens the file again.
TEST_F(PdfPageRendererTest, ANewGenerationReadsTheRewrittenFile)
{
    HandPdf before;
    const QString path = write(before);
    const QRect all(0, 0, 1056, 1056);
    renderer.Request({1, path, 0, 1, 96, all});
    EXPECT_EQ(waitForTile(1).image.copy(0, 0, 816, 1056), RenderWholePage(path, 1, 96));
    renderer.Suspend();
    HandPdf after;
    after.pages = {HandPdf::Page{612, 792, 90}};
    write(after);
    renderer.Resume();
    renderer.Request({2, path, 1, 1, 96, all});
    const QImage turned = RenderWholePage(path, 1, 96);
    ASSERT_EQ(turned.size(), QSize(1056, 816));
    EXPECT_EQ(waitForTile(2).image.copy(0, 0, 1056, 816), turned);
}

} // namespace
