/*
 * Tests CPreviewPanel on its own and inside a library window. PreviewPanelTest builds a pane whose
 * selection callback returns the fixture's selected string. RefreshPreview starts a preview that
 * ends with the previewShown signal, so tests wait on a QSignalSpy. TMPDIR points into the test's
 * own folder for each pane test, so leftInTemp can check that text previews, failed or
 * interrupted, leave nothing behind. Tests that swap the PDF component rely on TearDown to
 * register the full one again.
 */
#include "browser/panes/PreviewPanel.h"
#include "ViewFixture.h"

#include "browser/panes/LibraryPanes.h"
#include "command/CommandIds.h"

#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfComponentRegistry.h"
#include "Platform/pdf/PdfCoreComponent.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A PDF of one page of the given size in points, its upper half black.
void WritePdf(const QString& path, QSizeF points)
{
    // At resolution 72 one device unit is one point, so the fill below is given directly in
    // points.
    QPdfWriter writer(path);
    writer.setResolution(72);
    // ExactMatch keeps the given size instead of snapping it to a nearby standard page size, and
    // the zero margins make the painted area cover the whole page.
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    // The painter ends when it is destroyed at the end of the function, which finishes writing the
    // PDF.
    QPainter painter(&writer);
    painter.fillRect(QRectF(0, 0, points.width(), points.height() / 2), Qt::black);
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Samples every second pixel in each direction and counts gray values below 64 as dark. A null
// image has no rows and gives false.
bool HasDarkPixels(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (qGray(image.pixel(x, y)) < 64)
                return true;
        }
    }
    return false;
}

// A pane over a path the test sets, with the temporary folder pointed into the test's folder.
class PreviewPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFullPdfComponent();
        ASSERT_TRUE(QDir().mkpath(tempBase()));
        // Kept so TearDown can put the previous value back.
        m_oldTmp = qgetenv("TMPDIR");
        // Set before the pane exists, so temporary paths taken from Qt's temp location during the
        // test fall under tempBase, where leftInTemp looks.
        qputenv("TMPDIR", QFile::encodeName(tempBase()));
        // The callback captures this and reads selected each time the pane asks, so tests change
        // the selection by assigning to it.
        pane = std::make_unique<CPreviewPanel>([this] { return selected; });
        ASSERT_TRUE(pane->initialize());
        pane->resize(300, 400);
    }
    void TearDown() override
    {
        // The pane is destroyed before TMPDIR is restored, so any cleanup it does still targets
        // the test's folder.
        pane.reset();
        qputenv("TMPDIR", m_oldTmp);
        // Undoes any component a test registered, such as PdfCoreComponent.
        RegisterFullPdfComponent();
    }

    QString tempBase() const { return dir.filePath(QStringLiteral("tmp")); }
    QStringList leftInTemp() const
    {
        // Hidden is included so dot-named leftovers also count.
        return QDir(tempBase()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Selects the path and waits until the pane shows its preview.
    bool preview(const QString& path)
    {
        selected = path;
        QSignalSpy shown(pane.get(), &CPreviewPanel::previewShown);
        pane->RefreshPreview();
        // The spy exists before RefreshPreview, so a signal emitted during the call is already
        // recorded and no wait is needed. Otherwise it waits up to 20 seconds for the first
        // emission.
        return !shown.isEmpty() || shown.wait(20000);
    }

    QTemporaryDir dir;
    QString selected;
    std::unique_ptr<CPreviewPanel> pane;

private:
    QByteArray m_oldTmp;
};

TEST_F(PreviewPanelTest, APdfShowsItsFirstPageFittedToThePicture)
{
    const QString path = dir.filePath(QStringLiteral("tall.pdf"));
    WritePdf(path, QSizeF(200, 400));
    ASSERT_TRUE(preview(path));
    const QImage picture = pane->Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(pane->Message().isEmpty());
    EXPECT_TRUE(HasDarkPixels(picture));
    // Twice as high as wide: the page takes the picture's height, at 72 points per inch and a
    // whole number of dots per inch (one dot per inch less is 400 / 72 pixels less).
    const QSize room = pane->PictureSize();
    EXPECT_LE(picture.height(), room.height());
    EXPECT_GE(picture.height(), room.height() - 6);
    // The page is 200 by 400 points, so twice the width should equal the height within 3 pixels of
    // rounding.
    EXPECT_NEAR(picture.width() * 2, picture.height(), 3);
}

struct OutcomeCase
{
    const char* name;
    // A null array means no file is written at all.
    QByteArray content;
    bool picture;
    bool icon;
    const char* message;
};

class PreviewPanelOutcome : public PreviewPanelTest, public ::testing::WithParamInterface<OutcomeCase>
{};

TEST_P(PreviewPanelOutcome, EachFileShowsAPictureAnIconOrAReason)
{
    const OutcomeCase& c = GetParam();
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    // isNull tells QByteArray() apart from written content. photo.png also has null content, but a
    // real PNG is saved just below.
    if (!c.content.isNull())
        WriteBytes(path, c.content);
    if (QByteArray(c.name).endsWith(".png")) {
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    ASSERT_TRUE(preview(path)) << c.name;
    EXPECT_EQ(!pane->Picture().isNull(), c.picture) << c.name;
    EXPECT_EQ(pane->ShowsIcon(), c.icon) << c.name;
    EXPECT_EQ(pane->Message(), QString::fromUtf8(c.message)) << c.name;
    // Every outcome, failures included, must leave the temporary folder empty; any leftovers are
    // listed in the message.
    EXPECT_TRUE(leftInTemp().isEmpty()) << c.name << ": " << leftInTemp().join(' ').toStdString();
}

// A text file gets a picture, and an unknown extension gets an icon with no message. A missing
// PDF, a broken PDF and a binary .txt file each get their own message with neither picture nor
// icon.
INSTANTIATE_TEST_SUITE_P(
    Files, PreviewPanelOutcome,
    ::testing::Values(OutcomeCase{"notes.txt", QStringLiteral("沛澜文档\n第二行 text").toUtf8(), true, false,
                                  ""},
                      OutcomeCase{"photo.png", QByteArray(), true, false, ""},
                      OutcomeCase{"data.xyz", QByteArray("?"), false, true, ""},
                      OutcomeCase{"gone.pdf", QByteArray(), false, false, "文件不存在，无法预览"},
                      OutcomeCase{"broken.pdf", QByteArray("not a pdf"), false, false, "无法打开此 PDF 文件"},
                      OutcomeCase{"program.txt",
                                  QByteArray("\x7F"
                                             "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                             16),
                                  false, false, "此文件不是文本，无法预览"}));

TEST_F(PreviewPanelTest, NothingSelectedShowsNothing)
{
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    WritePdf(path, QSizeF(300, 300));
    ASSERT_TRUE(preview(path));
    // An empty selection must still emit previewShown, and it clears the picture, the icon and the
    // message left by the PDF.
    ASSERT_TRUE(preview(QString()));
    EXPECT_TRUE(pane->Picture().isNull());
    EXPECT_FALSE(pane->ShowsIcon());
    EXPECT_TRUE(pane->Message().isEmpty());
}

TEST_F(PreviewPanelTest, APreviewForAnEarlierSelectionIsDropped)
{
    const QString first = dir.filePath(QStringLiteral("first.pdf"));
    WritePdf(first, QSizeF(300, 300));
    const QString second = dir.filePath(QStringLiteral("second.png"));
    QImage image(50, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(second, "PNG"));
    // The PDF preview starts without waiting, and the PNG is selected while it may still be
    // running. Only the PNG's result may remain, at its own 50 × 20 size, with the pane no longer
    // busy.
    selected = first;
    pane->RefreshPreview();
    ASSERT_TRUE(preview(second));
    EXPECT_FALSE(pane->IsBusy());
    EXPECT_EQ(pane->Picture().size(), QSize(50, 20));
}

TEST_F(PreviewPanelTest, AFailedTextPageLeavesNoTemporaryFolder)
{
    // The structure-only component cannot draw a new page, so the page is never written.
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId,
                                   [] { return std::make_unique<PdfCoreComponent>(); });
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    WriteBytes(path, "some text");
    // A failed text page still emits previewShown, with a message in place of a picture.
    ASSERT_TRUE(preview(path));
    EXPECT_TRUE(pane->Picture().isNull());
    EXPECT_FALSE(pane->Message().isEmpty());
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(PreviewPanelTest, ClosingThePaneDuringATextPreviewLeavesNoTemporaryFolder)
{
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    // 500 repetitions make the text large enough that the preview is still in progress when the
    // pane is destroyed.
    WriteBytes(path, QStringLiteral("关闭时的预览").repeated(500).toUtf8());
    selected = path;
    pane->RefreshPreview();
    // The pane is destroyed right after RefreshPreview, before previewShown. Temp is checked
    // immediately, with no event processing, so destruction itself must remove what the preview
    // made.
    pane.reset();
    EXPECT_TRUE(leftInTemp().isEmpty());
}

// A library window over one PDF of the given size, whose path is `path`.
class PreviewPaneInWindow : public ::testing::Test
{
protected:
    // Registers the full PDF component, writes a one-page PDF, adds it as the library's only file
    // and opens the library. Its ASSERTs only leave this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void OpenWithPdf(QSizeF points)
    {
        RegisterFullPdfComponent();
        path = fixture.dir.filePath(QStringLiteral("page.pdf"));
        WritePdf(path, points);
        FixtureFile file;
        file.path = path;
        file.name = QStringLiteral("page.pdf");
        fixture.Add(file);
        ASSERT_TRUE(fixture.Open());
    }

    ViewFixture fixture;
    QString path;
};

TEST_F(PreviewPaneInWindow, TheToggleShowsThePaneAndADoubleClickOpensTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithPdf(QSizeF(300, 400)));
    // The toggle starts enabled but unchecked; routing the command checks it and shows the pane.
    EXPECT_TRUE(fixture.view->StateOf(Cmd::ShowPreviewPane).enabled);
    EXPECT_FALSE(fixture.view->StateOf(Cmd::ShowPreviewPane).checked);
    fixture.view->RouteCommand(Cmd::ShowPreviewPane);
    EXPECT_TRUE(fixture.view->StateOf(Cmd::ShowPreviewPane).checked);

    CPreviewPanel* pane = fixture.view->PaneSet()->Preview();
    // The spy is made before the row is selected, because selecting is what starts the preview.
    QSignalSpy shown(pane, &CPreviewPanel::previewShown);
    fixture.List()->SelectRows({0});
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_TRUE(HasDarkPixels(pane->Picture()));

    // The fixture's browser host records every path it is asked to open, so the list must hold
    // just the previewed file.
    QTest::mouseDClick(pane, Qt::LeftButton);
    EXPECT_EQ(fixture.browserHost.opened, QStringList{path});
}

TEST_F(PreviewPaneInWindow, ThePictureIsDrawnThroughTheSurfaceThatFollowsThePaneSize)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithPdf(QSizeF(300, 300)));
    CPreviewPanel* pane = fixture.view->PaneSet()->Preview();
    fixture.view->RouteCommand(Cmd::ShowPreviewPane);
    QSignalSpy shown(pane, &CPreviewPanel::previewShown);
    fixture.List()->SelectRows({0});
    ASSERT_TRUE(shown.wait(20000));
    ASSERT_FALSE(pane->Picture().isNull());

    auto* picture = pane->panel()->findChild<QWidget*>(QStringLiteral("picture1191"));
    ASSERT_NE(picture, nullptr);
    // The memory surface must match the panel's size and the picture widget must fill the panel.
    // After a synchronous repaint, the surface must hold the page's black half.
    const auto expectFollows = [&] {
        EXPECT_EQ(pane->memDC().image().size(), pane->panel()->size());
        EXPECT_EQ(picture->geometry(), pane->panel()->rect());
        picture->repaint();
        EXPECT_TRUE(HasDarkPixels(pane->memDC().image()));
    };
    expectFollows();
    // The surface's allocation count before the resize; growing the window must raise it.
    const int made = pane->memDC().allocations();
    const QSize before = pane->panel()->size();
    fixture.host->resize(fixture.host->width() + 200, fixture.host->height() + 150);
    // The new host size reaches the panel through layout, so the test waits up to 5 seconds for
    // the panel to change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->panel()->size() != before; }, 5000));
    EXPECT_GT(pane->memDC().allocations(), made);
    expectFollows();
}

} // namespace
