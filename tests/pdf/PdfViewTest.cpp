// The PDF window's view and commands against the full component, with a fake ribbon and
// answers in place of every dialog.
#include "pdf/view/PDFView.h"
#include "PdfViewFixtures.h"
#include "Platform/pdf/PdfComponent.h"
#include "ScriptedUserInteraction.h"
#include "command/CommandIds.h"
#include "pdf/binding/PdfLibraryDispatch.h"
#include "pdf/view/PDFDoc.h"
#include "pdf/view/PdfRibbon.h"
#include "store/dbfiles/ProtectedFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// Stands in for the ribbon. The view reads the zoom index, the typed zoom text and the page-box
// number from fields the test sets, and it writes the page text and a chosen zoom index back for
// the checks.
class FakeRibbon : public IPdfRibbon
{
public:
    void activatePdfCategory() override { ++activations; }
    int zoomIndex() const override { return index; }
    QString zoomText() const override { return text; }
    bool selectZoomData(int percent) override
    {
        // Only table entries 0 to 8 are searched, so fit entries 9 and above are never chosen by
        // percent. A percent not found leaves index unchanged and returns false.
        for (int i = 0; i < 9; ++i) {
            if (CPDFView::ZoomTable[i] == percent) {
                index = i;
                return true;
            }
        }
        return false;
    }
    void setPageText(const QString& t) override { pageText = t; }
    int pageEditNumber() const override { return pageNumber; }

    int activations = 0;
    int index = 3; // "75%"
    QString text;
    QString pageText;
    int pageNumber = 0;
};

// Everything the scripted services saw. answer is returned to Yes/No boxes, and chosen is returned
// to every file choice, with an empty string acting as cancel. closes counts requests to close the
// window.
struct Recorded
{
    QStringList messages;
    int answer = IUserInteraction::Yes;
    QString chosen;
    QStringList opened;
    QString openedLibrary;
    QStringList reimported;
    QStringList readers;
    int closes = 0;
    bool propertiesOk = false;
    int propertiesRuns = 0;
    // What the properties dialog does to the file.
    std::function<void(const QString&)> propertiesEdit;
};

class PdfViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Registered before every test so that views and dispatch objects work against the full
        // component.
        RegisterFullPdfComponent();
    }

    // Files go into the fixture's temporary directory; writing the same name again replaces the
    // earlier file.
    QString write(const HandPdf& pdf, const QString& name = QStringLiteral("doc.pdf"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteHandPdf(path, pdf));
        return path;
    }

    // Every lambda captures a pointer to rec rather than a copy, so a later rec = Recorded{}
    // resets what they record and answer without building new services. Yes/No boxes get
    // rec.answer and all other boxes Ok; the printer choice is always accepted.
    PdfViewServices services()
    {
        PdfViewServices s;
        Recorded* r = &rec;
        user.onAsk = [r](const ScriptedUserInteraction::Box& box) {
            r->messages << box.text;
            return box.buttons == IUserInteraction::YesNo ? r->answer : int(IUserInteraction::Ok);
        };
        user.onChoose = [r](const ScriptedUserInteraction::Choice&) { return r->chosen; };
        s.user = &user;
        s.choosePrinter = [](PdfPrintChoice&, int) { return true; };
        // Counts the run, then lets propertiesEdit change the file before the dialog reports
        // rec.propertiesOk.
        s.runPropertiesDialog = [r](const QString& path, const QString&) {
            ++r->propertiesRuns;
            if (r->propertiesEdit)
                r->propertiesEdit(path);
            return r->propertiesOk;
        };
        s.reimportFile = [r](const QString& library, const QString& path) {
            r->reimported << library + QLatin1Char('|') + path;
            return true;
        };
        s.openFileWithViewer = [r](const QString& path, const QString& library) {
            r->opened << path;
            r->openedLibrary = library;
        };
        s.openInReader = [r](const QString& path) { r->readers << path; };
        s.closeWindow = [r] { ++r->closes; };
        return s;
    }

    // A view of the file, sized and opened as the window does it.
    std::unique_ptr<CPDFView> open(const QString& path, QSize size = QSize(800, 600))
    {
        // Each call builds a new document, replacing the one from the previous call.
        doc = std::make_unique<CPDFDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(path));
        doc->setLibraryPath(QStringLiteral("/libs/one.twk"));
        auto view = std::make_unique<CPDFView>(doc.get(), &ribbon, services());
        view->resize(size);
        // Called after resize, so the start zoom and any fit zoom are worked out for the final
        // window size.
        view->OnInitialUpdate();
        return view;
    }

    QTemporaryDir dir;
    ScriptedUserInteraction user;
    FakeRibbon ribbon;
    Recorded rec;
    std::unique_ptr<CPDFDoc> doc;
};

// Waits until the part in view arrived from the renderer.
bool shown(const CPDFView& view)
{
    // Returns false after 20 seconds without a finished render; callers assert on it instead of
    // hanging.
    return QTest::qWaitFor([&] { return !view.RenderPending(); }, 20000);
}

HandPdf pagesOf(int count)
{
    HandPdf pdf;
    // Needed because a default HandPdf already holds one page; a count of 0 leaves the list empty.
    pdf.pages.clear();
    for (int i = 0; i < count; ++i)
        pdf.pages << HandPdf::Page{};
    return pdf;
}

TEST_F(PdfViewTest, FitItemsFollowTheWindowAndKeepTheZoomWithoutAPage)
{
    auto view = open(write(pagesOf(1)), QSize(800, 600));
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.get());
    // Page size in pixels at 100 %; with a Dpi of 96, for example, it would be 816 × 1056.
    const int baseW = int(612 * view->Dpi / 72.0);
    const int baseH = int(792 * view->Dpi / 72.0);
    struct Case
    {
        int index;
        int expected;
    };
    // Fit width of a tall page in a wide window needs the vertical scroll bar; fit page is fit
    // height there.
    const Case cases[] = {
        {10, (800 - bar) * 100 / baseW - 1},
        {11, 600 * 100 / baseH - 1},
        {9, 600 * 100 / baseH - 1},
        {4, 100},
        {0, 10},
    };
    // Fit width subtracts the vertical bar's width because the tall page scrolls. Fit page and fit
    // height both fit 600 pixels of height. Each result is one below the exact quotient, so with a
    // Dpi of 96 the height cases give 600·100/1056 − 1 = 55.
    for (const Case& c : cases) {
        ribbon.index = c.index;
        EXPECT_EQ(view->ComputeFitZoom(), c.expected) << c.index;
        // The request itself is kept until SetZoom stores what it came to.
        EXPECT_EQ(view->ZoomPercent, CPDFView::ZoomTable[size_t(c.index)]) << c.index;
    }
    // A typed text is read as a percentage; one without a number changes nothing.
    ribbon.index = -1;
    // With index −1 the typed text is used: "130%" gives 130.
    ribbon.text = QStringLiteral("130%");
    EXPECT_EQ(view->ComputeFitZoom(), 130);
    // SetZoom stores 87, which becomes the fallback when the next text has no number.
    view->SetZoom(87);
    ribbon.text = QStringLiteral("abc");
    EXPECT_EQ(view->ComputeFitZoom(), 87);
    // No open file: no page size to fit, the current zoom stays.
    ribbon.index = 9;
    // A zero handle behaves like no open file, so even a fit item keeps 87.
    view->FileHandle = 0;
    EXPECT_EQ(view->ComputeFitZoom(), 87);
}

TEST_F(PdfViewTest, ZoomStepsFromValuesOffTheTable)
{
    struct Case
    {
        int from, in, out;
    };
    // Off-table values step to the next table entry in each direction: 87 goes to 100 or 75.
    // Values on the table move one entry: 100 goes to 125 or 75. At 400 zooming in stays at 400,
    // and 450 goes in to 450 and out to 400.
    const Case cases[] = {{87, 100, 75},   {5, 10, 5},      {10, 25, 10},
                          {400, 400, 200}, {450, 450, 400}, {100, 125, 75}};
    for (const Case& c : cases) {
        EXPECT_EQ(CPDFView::ZoomInFrom(c.from), c.in) << c.from;
        EXPECT_EQ(CPDFView::ZoomOutFrom(c.from), c.out) << c.from;
    }
    // Surrounding spaces are ignored, but trailing characters after the percent sign make the text
    // read as 0.
    EXPECT_EQ(CPDFView::ZoomFromText(QStringLiteral(" 85 ")), 85);
    EXPECT_EQ(CPDFView::ZoomFromText(QStringLiteral("85%x")), 0);
    // Zoom is kept within 10 to 400.
    EXPECT_EQ(CPDFView::LimitZoom(1000), 400);
    EXPECT_EQ(CPDFView::LimitZoom(0), 10);

    auto view = open(write(pagesOf(1)));
    ribbon.index = -1;
    ribbon.text = QStringLiteral("87%");
    // With no item selected, the typed 87 steps to 100, and the ribbon is moved to that entry,
    // index 4.
    ASSERT_TRUE(view->onCommand(Cmd::PdfZoomIn));
    EXPECT_EQ(view->ZoomPercent, 100);
    EXPECT_EQ(ribbon.index, 4);
    ribbon.index = 8;
    CommandState in{Cmd::PdfZoomIn}, out{Cmd::PdfZoomOut};
    // At index 8 (400 %) zoom in is disabled while zoom out stays enabled.
    view->onUpdateCommand(in);
    view->onUpdateCommand(out);
    EXPECT_FALSE(in.enabled);
    EXPECT_TRUE(out.enabled);
}

TEST_F(PdfViewTest, StartViewFollowsTheOpenAction)
{
    struct Case
    {
        int page;
        double zoom;
        int expectedPage;
        int expectedZoom;
    };
    // No action: page 1 at the zoom box's 75 %; zoom null or 0 keeps the box's; beyond 400 is 400;
    // a page beyond the last is the last.
    const Case cases[] = {{0, -1, 1, 75}, {3, 1.5, 3, 150}, {3, 0, 3, 75},
                          {3, -1, 3, 75}, {3, 10, 3, 400},  {2, 0.05, 2, 10}};
    for (const Case& c : cases) {
        HandPdf pdf = pagesOf(4);
        pdf.openPage = c.page;
        pdf.openZoom = c.zoom;
        // Reset for every case because opening a view can move the ribbon's zoom index.
        ribbon.index = 3;
        auto view = open(write(pdf, QStringLiteral("action%1.pdf").arg(c.page)));
        EXPECT_EQ(view->CurrentPage, c.expectedPage) << c.page << " " << c.zoom;
        EXPECT_EQ(doc->CurrentPage, c.expectedPage);
        EXPECT_EQ(view->ZoomPercent, c.expectedZoom) << c.page << " " << c.zoom;
        EXPECT_EQ(ribbon.pageText, QString::number(c.expectedPage));
    }
}

TEST_F(PdfViewTest, NavigationStaysWithinTheDocument)
{
    auto view = open(write(pagesOf(3)));
    ASSERT_EQ(view->PageCount, 3);
    CommandState label{Cmd::PdfPageCount};
    view->onUpdateCommand(label);
    // The label shows the page count with a leading slash and a trailing space.
    EXPECT_EQ(label.text, QStringLiteral("/3 "));

    struct Step
    {
        int id;
        int typed;
        int expected;
    };
    // Out-of-range moves are clamped: previous on page 1 stays on 1, a typed 0 or −4 goes to 1, a
    // typed 99 goes to 3, and next on page 3 stays on 3.
    const Step steps[] = {{Cmd::PdfPreviousPage, 0, 1}, {Cmd::PdfPageBox, 0, 1},  {Cmd::PdfPageBox, -4, 1},
                          {Cmd::PdfPageBox, 99, 3},     {Cmd::PdfNextPage, 0, 3}, {Cmd::PdfFirstPage, 0, 1},
                          {Cmd::PdfNextPage, 0, 2},     {Cmd::PdfLastPage, 0, 3}, {Cmd::PdfPageCount, 0, 3}};
    for (const Step& s : steps) {
        ribbon.pageNumber = s.typed;
        ASSERT_TRUE(view->onCommand(s.id)) << s.id;
        EXPECT_EQ(view->CurrentPage, s.expected) << s.id << " " << s.typed;
        EXPECT_EQ(doc->CurrentPage, s.expected);
        EXPECT_EQ(ribbon.pageText, QString::number(s.expected));
    }

    // Keys act and are consumed: the new page is not scrolled by the same key.
    ribbon.index = 8;
    // At 400 % the page is taller than the window. A zero scroll value after each key therefore
    // shows that the key changed the page without also scrolling it, and the positive maximum
    // shows scrolling was possible.
    view->SetZoom(400);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &up);
    EXPECT_TRUE(up.isAccepted());
    EXPECT_EQ(view->CurrentPage, 2);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &down);
    EXPECT_EQ(view->CurrentPage, 3);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(PdfViewTest, RotatedPageIsShownOnItsSide)
{
    HandPdf pdf;
    pdf.pages = {HandPdf::Page{612, 792, 0}, HandPdf::Page{612, 792, 90}, HandPdf::Page{612, 792, 270}};
    auto view = open(write(pdf));
    ribbon.index = 4;
    view->SetZoom(100);
    const int w = int(612 * view->Dpi / 72.0);
    const int h = int(792 * view->Dpi / 72.0);
    EXPECT_EQ(view->PageWidthPx, w);
    EXPECT_EQ(view->PageHeightPx, h);
    // Pages turned 90 and 270 degrees report their pixel sizes swapped, and the rendered bitmap is
    // wider than it is tall.
    for (int page : {2, 3}) {
        view->GoToPage(page);
        EXPECT_EQ(view->PageWidthPx, h);
        EXPECT_EQ(view->PageHeightPx, w);
        ASSERT_TRUE(shown(*view));
        EXPECT_GT(view->PageBitmap.width(), view->PageBitmap.height());
    }
}

TEST_F(PdfViewTest, BitmapStaysBoundedForHugePagesAndPrinters)
{
    HandPdf pdf;
    // A 200-inch page at 400 % would need a bitmap far larger than kMaxBitmapPixels. The bitmap
    // stays within that limit plus 100000 of slack, while PageWidthPx still reports the full size.
    pdf.pages = {HandPdf::Page{14400, 14400, 0}};
    auto view = open(write(pdf));
    view->SetZoom(400);
    ASSERT_TRUE(shown(*view));
    ASSERT_FALSE(view->PageBitmap.isNull());
    EXPECT_LE(qint64(view->PageBitmap.width()) * view->PageBitmap.height(),
              CPDFView::kMaxBitmapPixels + 100000);
    // Shown at its full size all the same.
    EXPECT_EQ(view->PageWidthPx, int(14400 * view->Dpi / 72.0 * 4));
}

// A PDF of pages that each carry the text "Marker page N" in an embedded font.
bool WriteTextPdf(const QString& path, int pages)
{
    // Thirty lines per page at 80-unit steps in 300 dpi device units. A new page is started before
    // every page after the first, and the result of ending the painter is what gets returned.
    QPdfWriter writer(path);
    writer.setResolution(300);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        for (int line = 0; line < 30; ++line)
            painter.drawText(100, 200 + line * 80,
                             QStringLiteral("Marker page %1 line %2").arg(page).arg(line));
    }
    return painter.end();
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A process that does not finish, or does not start, within 60 seconds yields a message naming
    // it. That message holds no markers, so text checks fail instead of waiting.
    if (!process.waitForFinished(60000))
        return QStringLiteral("%1 did not finish").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A print to a file is the PDF itself (or the chosen pages of it): its text stays text and it is
// about the size of the source. The view starts the job and returns; the window stays free.
TEST_F(PdfViewTest, PrintingToAFileKeepsTheTextAndTheSize)
{
    const QString source = dir.filePath(QStringLiteral("text.pdf"));
    ASSERT_TRUE(WriteTextPdf(source, 15));
    auto view = open(source);
    ASSERT_EQ(view->PageCount, 15);
    struct Case
    {
        PdfPrintChoice::Range range;
        int from;
        int to;
        int pages;
        int firstPage;
    };
    // All pages gives 15 pages starting with page 1; the range 2 to 3 gives 2 pages starting with
    // page 2.
    const Case cases[] = {{PdfPrintChoice::AllPages, 0, 0, 15, 1}, {PdfPrintChoice::PageRange, 2, 3, 2, 2}};
    int n = 0;
    for (const Case& c : cases) {
        const QString out = dir.filePath(QStringLiteral("printed%1.pdf").arg(++n));
        PdfPrintChoice choice;
        choice.outputFile = out;
        // Preparing fills in the whole document, 1 to 15, before the case narrows the range.
        ASSERT_TRUE(view->OnPreparePrinting(choice));
        EXPECT_EQ(choice.fromPage, 1);
        EXPECT_EQ(choice.toPage, 15);
        choice.range = c.range;
        if (c.range == PdfPrintChoice::PageRange) {
            choice.fromPage = c.from;
            choice.toPage = c.to;
        }
        QSignalSpy done(view.get(), &CPDFView::printFinished);
        ASSERT_TRUE(view->PrintPages(choice));
        // No signal right after PrintPages shows the job runs on after the command returns; the
        // next line accepts a signal that has already arrived or waits for one.
        EXPECT_EQ(done.count(), 0) << "the print ran inside the command";
        ASSERT_TRUE(done.count() == 1 || done.wait(30000));
        EXPECT_TRUE(done.first().first().toBool());

        // At most twice the source size, and pdftotext still finds the markers, so the pages were
        // not turned into images.
        EXPECT_LE(QFileInfo(out).size(), 2 * QFileInfo(source).size());
        const QString text = RunTool(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Marker page %1 line 0").arg(c.firstPage)))
            << text.left(200).toStdString();
        // Page 5's text appears only in the full print.
        EXPECT_EQ(text.contains(QStringLiteral("Marker page 5 line")), c.pages == 15);
        CPdfLibraryDispatch check;
        const int handle = check.DAOpenFile(out, QString());
        ASSERT_NE(handle, 0);
        EXPECT_EQ(check.DAGetPageCount(handle), c.pages);
        check.DACloseFile(handle);
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

TEST_F(PdfViewTest, SaveAsCopiesAddsToTheLibraryAndReplacesTheWindow)
{
    const QString source = write(pagesOf(2));
    auto view = open(source);

    // Cancel changes nothing.
    rec.chosen.clear();
    // Empty chosen means the dialog was cancelled: nothing is closed and nothing is reimported.
    view->onCommand(Cmd::PdfSaveAs);
    EXPECT_EQ(rec.closes, 0);
    EXPECT_TRUE(rec.reimported.isEmpty());

    // Onto its own path: nothing written, the row renewed, the window kept.
    const QByteArray before = [&] {
        // The source bytes are kept to show that saving onto the same path writes nothing.
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    rec.chosen = source;
    view->onCommand(Cmd::PdfSaveAs);
    EXPECT_EQ(rec.closes, 0);
    QFile same(source);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), before);

    // A new path copies the file, reimports it into the library as "library|path", and reopens the
    // copy with the same library before closing this window once.
    rec.chosen = dir.filePath(QStringLiteral("copy.pdf"));
    view->onCommand(Cmd::PdfSaveAs);
    EXPECT_TRUE(QFile::exists(rec.chosen));
    EXPECT_EQ(rec.closes, 1);
    EXPECT_EQ(rec.opened, QStringList{rec.chosen});
    EXPECT_EQ(rec.openedLibrary, QStringLiteral("/libs/one.twk"));
    EXPECT_TRUE(rec.reimported.contains(QStringLiteral("/libs/one.twk|") + rec.chosen));

    // A PDF of no library: the copy is made, the library step is skipped and said so.
    auto lone = open(source);
    // The library path is cleared after opening, and rec is reset through the same pointer the
    // lambdas hold. The copy is still made, no reimport happens, and one message reports the
    // skipped step.
    doc->setLibraryPath(QString());
    rec = Recorded{};
    rec.chosen = dir.filePath(QStringLiteral("lone.pdf"));
    lone->onCommand(Cmd::PdfSaveAs);
    EXPECT_TRUE(QFile::exists(rec.chosen));
    EXPECT_TRUE(rec.reimported.isEmpty());
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.openedLibrary, QString());
}

TEST_F(PdfViewTest, ExportOverwritesAndReportsAFailedCopy)
{
    const QString source = write(pagesOf(1));
    auto view = open(source);
    const QString target = dir.filePath(QStringLiteral("exported.pdf"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    rec.chosen = target;
    view->onCommand(Cmd::PdfExport);
    // The existing 3-byte file is overwritten with the whole source.
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(source).size());
    EXPECT_TRUE(rec.messages.isEmpty());

    rec.chosen = dir.filePath(QStringLiteral("missing-folder/exported.pdf"));
    // A target in a folder that does not exist produces one message and leaves the window open.
    view->onCommand(Cmd::PdfExport);
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.closes, 0);
}

TEST_F(PdfViewTest, WritesNeverTouchAKeptFileNorAFixedPartName)
{
    const QString source = write(pagesOf(1));
    auto view = open(source);
    // A file of the user's named like a fixed temporary name stays as it is.
    const QString target = dir.filePath(QStringLiteral("exported.pdf"));
    // The user's ".part" file beside the target must keep its 4 bytes after the export.
    QFile part(target + QStringLiteral(".part"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("mine");
    part.close();
    rec.chosen = target;
    view->onCommand(Cmd::PdfExport);
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(source).size());
    EXPECT_EQ(QFileInfo(target + QStringLiteral(".part")).size(), 4);

    // The program's own settings database is refused by Save As, Export and a print to a file.
    const QString settings = GlobalSettingsDatabasePath();
    // The settings file is created with 8 bytes. Export, Save As and a print to file each refuse
    // it with a message naming the file, so there are 3 messages, the size stays 8, and nothing is
    // reimported or closed.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    QFile kept(settings);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("settings");
    kept.close();
    rec.chosen = settings;
    view->onCommand(Cmd::PdfExport);
    view->onCommand(Cmd::PdfSaveAs);
    PdfPrintChoice choice;
    choice.outputFile = settings;
    ASSERT_TRUE(view->OnPreparePrinting(choice));
    view->PrintPages(choice);
    EXPECT_EQ(QFileInfo(settings).size(), 8);
    ASSERT_EQ(rec.messages.size(), 3);
    for (const QString& message : rec.messages)
        EXPECT_TRUE(message.contains(QStringLiteral("DefaultLibrary.twk"))) << message.toStdString();
    EXPECT_TRUE(rec.reimported.isEmpty());
    EXPECT_EQ(rec.closes, 0);
}

TEST_F(PdfViewTest, PropertiesReopenAndOpenInReaderAsks)
{
    auto view = open(write(pagesOf(3)));
    // Moving to page 2 first shows that the page reference survives the properties run.
    view->onCommand(Cmd::PdfNextPage);
    rec.propertiesOk = false;
    // A cancelled dialog reimports nothing and leaves the file open.
    view->onCommand(Cmd::PdfProperties);
    EXPECT_EQ(rec.propertiesRuns, 1);
    EXPECT_TRUE(rec.reimported.isEmpty());
    EXPECT_NE(view->FileHandle, 0);
    EXPECT_EQ(view->PageRef, 2);
    rec.propertiesOk = true;
    // An accepted dialog reimports once and the file is open again afterwards.
    view->onCommand(Cmd::PdfProperties);
    EXPECT_EQ(rec.reimported.size(), 1);
    EXPECT_NE(view->FileHandle, 0);

    // Answering No to the question keeps the window; Yes closes it.
    rec.answer = IUserInteraction::No;
    view->onCommand(Cmd::PdfOpenExternal);
    EXPECT_EQ(rec.closes, 0);
    rec.answer = IUserInteraction::Yes;
    view->onCommand(Cmd::PdfOpenExternal);
    EXPECT_EQ(rec.closes, 1);
    const QString path = view->Path;
    // The reader is checked only after the view is destroyed, and it gets the view's path.
    view.reset();
    EXPECT_EQ(rec.readers, QStringList{path});
}

TEST_F(PdfViewTest, AFileThatDoesNotOpenShowsTheMessage)
{
    const QString path = dir.filePath(QStringLiteral("broken.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a pdf");
    f.close();
    auto view = open(path);
    // A file that is not a PDF leaves a zero handle, one message and no bitmap, yet navigation
    // commands are still accepted.
    EXPECT_EQ(view->FileHandle, 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("打开PDF错误")});
    EXPECT_TRUE(view->PageBitmap.isNull());
    EXPECT_TRUE(view->onCommand(Cmd::PdfNextPage));
}

// The window's pixels where the page lies, against the whole page rendered as it always was.
QImage shownPart(CPDFView& view)
{
    // Converted to RGB32 so it compares pixel for pixel with the RGB32 image from RenderWholePage.
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(PdfViewTest, AtHighZoomOnlyThePartInViewIsRenderedAndPainted)
{
    HandPdf pdf = pagesOf(2);
    auto view = open(write(pdf), QSize(600, 500));
    view->show();
    ribbon.index = 8;
    view->SetZoom(400);
    ASSERT_TRUE(shown(*view));
    // The same truncated dpi the view uses at 400 %, so the reference render matches the view's
    // pixels.
    const int dpi = int(view->Dpi * 4);
    const QImage whole = RenderWholePage(view->Path, 1, dpi);
    ASSERT_EQ(whole.width(), int(std::ceil(612 * dpi / 72.0 - 0.001)));
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    const QSize area = view->viewport()->size();
    // The top-left corner, the text near the bottom-left, then the far corner.
    const QPoint places[] = {{0, 0}, {300, v->maximum() - 300}, {h->maximum(), v->maximum()}};
    // At each scroll position the bitmap holds less than a quarter of the whole page. Its rect
    // covers the visible area clipped to the page, and the window's pixels equal the same crop of
    // the whole render.
    for (const QPoint& at : places) {
        h->setValue(at.x());
        v->setValue(at.y());
        ASSERT_TRUE(shown(*view));
        EXPECT_LT(qint64(view->PageBitmap.width()) * view->PageBitmap.height(),
                  qint64(whole.width()) * whole.height() / 4);
        EXPECT_TRUE(
            view->PageBitmapRect.contains(QRect(QPoint(h->value(), v->value()), area) & whole.rect()));
        EXPECT_EQ(shownPart(*view), whole.copy(QRect(QPoint(h->value(), v->value()), area))) << at.y();
    }
    // At 100 % the page is rendered whole, centred on grey.
    ribbon.index = 4;
    // At 100 % the bitmap rect is the whole page from the origin.
    view->SetZoom(100);
    ASSERT_TRUE(shown(*view));
    EXPECT_EQ(view->PageBitmapRect, QRect(QPoint(0, 0), RenderWholePage(view->Path, 1, view->Dpi).size()));
}

TEST_F(PdfViewTest, AnAnswerToAnOlderRequestIsNotShown)
{
    auto view = open(write(pagesOf(3)), QSize(400, 300));
    view->show();
    // Small enough to be rendered whole, the page number with it.
    ribbon.index = 1;
    // At 25 % the whole page is one tile, so tiles can be told apart by page reference.
    view->SetZoom(25);
    std::vector<PdfTile> answers;
    QObject::connect(view->renderer(), &PdfPageRenderer::rendered, view.get(),
                     [&](const PdfTile& tile) { answers.push_back(tile); });
    view->GoToPage(1);
    ASSERT_TRUE(shown(*view));
    ASSERT_FALSE(answers.empty());
    const PdfTile first = answers.back();
    // Page changes in quick succession: the last one is what the window ends on.
    view->GoToPage(2);
    // Events are processed between the moves so that page 2's request goes out before page 3's.
    QCoreApplication::processEvents();
    view->GoToPage(3);
    ASSERT_TRUE(shown(*view));
    EXPECT_EQ(answers.back().request.pageRef, 3);
    const QImage page3 = shownPart(*view);
    // Page 1's answer, late: neither kept nor painted.
    Q_EMIT view->renderer()->rendered(first);
    // Re-sending page 1's earlier tile must not change the pixels or the bitmap, and it must not
    // leave a render pending.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->RenderPending());
    EXPECT_EQ(shownPart(*view), page3);
    EXPECT_NE(view->PageBitmap, first.image);
}

// While the renderer is busy the window shows the previous part scaled to the new zoom, or on a
// new page a white page; never nothing.
TEST_F(PdfViewTest, WhileThePartIsRenderedThePreviousOneOrAWhitePageIsShown)
{
    auto view = open(write(pagesOf(2)), QSize(500, 400));
    view->show();
    ribbon.index = 1;
    view->SetZoom(25);
    ASSERT_TRUE(shown(*view));
    // While suspended, answers are held back, so the window has to paint from whatever it already
    // has.
    view->renderer()->Suspend();
    const auto pagePixels = [&] {
        const QSize area = view->viewport()->size();
        const QImage window = shownPart(*view);
        const int w = std::min(view->PageWidthPx, area.width()),
                  h = std::min(view->PageHeightPx, area.height());
        const QPoint at(std::max(0, (area.width() - w) / 2), std::max(0, (area.height() - h) / 2));
        // The crop is the centred page area inset by one pixel on each side, so the page edge does
        // not count.
        return window.copy(QRect(at, QSize(w, h)).adjusted(1, 1, -1, -1));
    };
    const auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        }
        return n;
    };
    ribbon.index = 2;
    view->SetZoom(50);
    // Down to the page number, near the bottom.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // The scroll to the bottom brings the page number into view while the render is still pending.
    // The crop must contain none of the grey (100, 100, 100) and must not be entirely white, which
    // shows the old part is scaled rather than dropped.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->RenderPending());
    QImage scaled = pagePixels();
    EXPECT_EQ(count(scaled, qRgb(100, 100, 100)), 0);
    EXPECT_LT(count(scaled, qRgb(255, 255, 255)), scaled.width() * scaled.height())
        << "the old part is not shown";
    view->GoToPage(2);
    // On a new page nothing from the previous page is kept, so the whole page area is white.
    QCoreApplication::processEvents();
    const QImage blank = pagePixels();
    EXPECT_EQ(count(blank, qRgb(255, 255, 255)), blank.width() * blank.height());
    view->renderer()->Resume();
    ASSERT_TRUE(shown(*view));
    // After Resume the bitmap equals page 2 rendered whole at half the view's dpi, truncated.
    EXPECT_EQ(view->PageBitmap, RenderWholePage(view->Path, 2, int(view->Dpi * 0.5)));
}

TEST_F(PdfViewTest, AfterThePropertiesRewroteTheFileItsNewPagesAreShown)
{
    const QString path = write(pagesOf(2));
    auto view = open(path, QSize(400, 300));
    view->show();
    // Small enough to be rendered whole, the page number with it.
    ribbon.index = 1;
    // At 25 % each page is rendered whole, so the bitmap can be compared with RenderWholePage.
    view->SetZoom(25);
    ASSERT_TRUE(shown(*view));
    HandPdf turned = pagesOf(2);
    turned.pages[0].rotate = 90;
    turned.pages[1].width = 300;
    rec.propertiesOk = true;
    // Written beside and renamed into place, as a save does: an old copy still reads the old file.
    rec.propertiesEdit = [&](const QString& file) {
        // The new file is written under a ".new" name, the old one is removed, and the new one is
        // renamed into place. Any copy still holding the old file keeps reading it, so the view
        // has to pick up the new pages itself.
        const QString written = file + QStringLiteral(".new");
        EXPECT_TRUE(WriteHandPdf(written, turned));
        QFile::remove(file);
        EXPECT_TRUE(QFile::rename(written, file));
    };
    view->onCommand(Cmd::PdfProperties);
    // Page 2 is checked first, then page 1, so the rotated page 1 is rendered after a page change;
    // each must match a fresh render of the rewritten file.
    for (int page : {2, 1}) {
        view->GoToPage(page);
        ASSERT_TRUE(shown(*view));
        const QImage expected = RenderWholePage(path, page, int(view->Dpi * 0.25));
        EXPECT_EQ(view->PageBitmap.size(), expected.size()) << page;
        EXPECT_EQ(view->PageBitmap, expected) << page;
    }
}

} // namespace
