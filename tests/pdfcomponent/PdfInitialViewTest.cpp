/*
 * Tests the initial-view settings of PdfCoreComponent. It reads an /OpenAction in its various
 * forms into a destination handle and writes one back with SetOpenActionDestinationFull. It also
 * covers the page mode, page layout and viewer preference values in both directions. Each case
 * builds a three-page fixture whose catalog a lambda edits, loads it, and queries the handle from
 * GetOpenActionDestination with GetDestPage, GetDestType and GetDestValue. The write tests save
 * over one file per case and read it back with a fresh component.
 */
#include "PdfFixture.h"
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfCoreComponent.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qpdf/QPDFObjectHandle.hh>

namespace {

PdfFixture::Spec threePages(const std::function<void(QPDF&)>& edit)
{
    PdfFixture::Spec spec;
    spec.pages.resize(3);
    spec.edit = edit;
    return spec;
}

// The array is parsed with a null placeholder, and the page object is put in slot 0 afterwards,
// because the page's object number is unknown while the text is written. pageIndex is zero-based
// while GetDestPage answers one-based, so destTo(p, 2, …) is expected as page 3.
QPDFObjectHandle destTo(QPDF& pdf, int pageIndex, const std::string& rest)
{
    QPDFObjectHandle array = QPDFObjectHandle::parse("[ null " + rest + " ]");
    array.setArrayItem(0, pdf.getAllPages()[size_t(pageIndex)]);
    return array;
}

} // namespace

TEST(PdfInitialView, OpenActionsOfEveryFormAreResolved)
{
    // zoom is the XYZ factor times 100, so 1.5 in the file reads as 150. With /XYZ null null 0,
    // both null coordinates and the zero zoom read as 0. The cases cover an explicit array, a GoTo
    // action, a name in the catalog /Dests, and a string looked up in the /Names /Dests tree.
    const struct
    {
        const char* name;
        std::function<void(QPDF&)> edit;
        int page, type;
        double zoom, left, top;
    } cases[] = {
        {"explicit XYZ",
         [](QPDF& p) { p.getRoot().replaceKey("/OpenAction", destTo(p, 2, "/XYZ 10 700 1.5")); }, 3,
         PdfCodes::DestXYZ, 150, 10, 700},
        {"GoTo action FitH",
         [](QPDF& p) {
             QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /GoTo >>");
             action.replaceKey("/D", destTo(p, 1, "/FitH 500"));
             p.getRoot().replaceKey("/OpenAction", action);
         },
         2, PdfCodes::DestFitH, 0, 0, 500},
        {"named in Dests",
         [](QPDF& p) {
             QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
             dests.replaceKey("/start", destTo(p, 1, "/Fit"));
             p.getRoot().replaceKey("/Dests", dests);
             p.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::newName("/start"));
         },
         2, PdfCodes::DestFit, 0, 0, 0},
        {"named in the name tree",
         [](QPDF& p) {
             QPDFObjectHandle entry = QPDFObjectHandle::parse("<< >>");
             entry.replaceKey("/D", destTo(p, 2, "/XYZ null null 0"));
             QPDFObjectHandle names = QPDFObjectHandle::parse("<< /Names [ (chap3) null ] >>");
             names.getKey("/Names").setArrayItem(1, entry);
             QPDFObjectHandle root = QPDFObjectHandle::newDictionary();
             root.replaceKey("/Dests", p.makeIndirectObject(names));
             p.getRoot().replaceKey("/Names", root);
             QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /GoTo /D (chap3) >>");
             p.getRoot().replaceKey("/OpenAction", action);
         },
         3, PdfCodes::DestXYZ, 0, 0, 0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString file = dir.filePath("open.pdf");
        ASSERT_TRUE(PdfFixture::write(file, threePages(c.edit))) << c.name;
        PdfCoreComponent pdf;
        ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
        // The handle is nonzero only when the open action resolved to a page.
        const int d = pdf.GetOpenActionDestination();
        ASSERT_NE(d, 0) << c.name;
        EXPECT_EQ(pdf.GetDestPage(d), c.page) << c.name;
        EXPECT_EQ(pdf.GetDestType(d), c.type) << c.name;
        EXPECT_DOUBLE_EQ(pdf.GetDestValue(d, PdfCodes::DestZoom), c.zoom) << c.name;
        EXPECT_DOUBLE_EQ(pdf.GetDestValue(d, PdfCodes::DestLeft), c.left) << c.name;
        EXPECT_DOUBLE_EQ(pdf.GetDestValue(d, PdfCodes::DestTop), c.top) << c.name;
        // Destination 0, as the properties dialog passes it, answers nothing.
        EXPECT_EQ(pdf.GetDestPage(0), 0);
        EXPECT_DOUBLE_EQ(pdf.GetDestValue(0, 1), 0.0);
    }
}

TEST(PdfInitialView, NoOpenActionAnswersZero)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("plain.pdf");
    ASSERT_TRUE(PdfFixture::write(file, threePages({})));
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    EXPECT_EQ(pdf.GetOpenActionDestination(), 0);
    EXPECT_EQ(pdf.GetPageLayout(), PdfCodes::LayoutSinglePage);
    EXPECT_EQ(pdf.GetPageMode(), PdfCodes::ModeUseNone);
    for (int key = 1; key <= 7; ++key)
        EXPECT_EQ(pdf.GetViewerPreferences(key), 0) << key;
}

TEST(PdfInitialView, OpenActionsAreWrittenAndReadBack)
{
    // v1 to v4 are the numbers the type takes. FitV's 30 is expected as left, and FitR's first two
    // values, 10 and 700, as left and top. For XYZ only the zoom argument carries a value.
    const struct
    {
        int page, zoom, type;
        double v1, v2, v3, v4;
        double expectZoom, expectLeft, expectTop;
    } cases[] = {
        {1, 0, PdfCodes::DestFitH, 0, 0, 0, 0, 0, 0, 0}, // the dialog's "默认"
        {3, 150, PdfCodes::DestXYZ, 0, 0, 0, 0, 150, 0, 0},
        {2, 0, PdfCodes::DestFit, 0, 0, 0, 0, 0, 0, 0},
        {2, 0, PdfCodes::DestFitV, 30, 0, 0, 0, 0, 30, 0},
        {3, 0, PdfCodes::DestFitB, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, PdfCodes::DestFitR, 10, 700, 300, 100, 0, 10, 700},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("view.pdf");
    ASSERT_TRUE(PdfFixture::write(file, threePages({})));
    // The writing component lives in an inner scope, so it is gone before the same file is
    // reloaded. Each case overwrites the file that the previous case wrote.
    for (const auto& c : cases) {
        {
            PdfCoreComponent pdf;
            ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
            ASSERT_EQ(pdf.SetOpenActionDestinationFull(c.page, c.zoom, c.type, c.v1, c.v2, c.v3, c.v4), 1);
            ASSERT_EQ(pdf.SaveToFile(file), 1);
        }
        PdfCoreComponent pdf;
        ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
        const int d = pdf.GetOpenActionDestination();
        ASSERT_NE(d, 0);
        EXPECT_EQ(pdf.GetDestPage(d), c.page);
        EXPECT_EQ(pdf.GetDestType(d), c.type);
        // The raw keys 5, 1 and 2 are compared against the expected zoom, left and top.
        EXPECT_DOUBLE_EQ(pdf.GetDestValue(d, 5), c.expectZoom);
        EXPECT_DOUBLE_EQ(pdf.GetDestValue(d, 1), c.expectLeft);
        EXPECT_DOUBLE_EQ(pdf.GetDestValue(d, 2), c.expectTop);
    }
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    // Page 0, page 4 of a three-page file and the unknown type 9 are all refused.
    EXPECT_EQ(pdf.SetOpenActionDestinationFull(0, 0, PdfCodes::DestFit, 0, 0, 0, 0), 0);
    EXPECT_EQ(pdf.SetOpenActionDestinationFull(4, 0, PdfCodes::DestFit, 0, 0, 0, 0), 0);
    EXPECT_EQ(pdf.SetOpenActionDestinationFull(1, 0, 9, 0, 0, 0, 0), 0);
}

// The initial-view page's arithmetic: index = mode (less 1 for 4 and 5) when reading; mode =
// index (plus 1 for 3 and 4) when writing; in full screen, key 7 straight into the box.
TEST(PdfInitialView, PageModeAndViewerPreferencesGoBothWaysThroughTheDialogArithmetic)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("view.pdf");
    ASSERT_TRUE(PdfFixture::write(file, threePages({})));
    for (int index = 0; index <= 4; ++index) {
        for (bool fullScreen : {false, true}) {
            {
                PdfCoreComponent pdf;
                ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
                // Indexes 3 and 4 become modes 4 and 5, so the index never maps to mode 3. For
                // example, index 4 gives mode 5.
                const int mode = index + (index == 3 || index == 4 ? 1 : 0);
                EXPECT_EQ(pdf.SetPageMode(mode), 1);
                // Key 7 holds the mode used when leaving full screen. It is refused only for
                // ModeUseAttachments.
                const int prefSet = pdf.SetViewerPreferences(7, mode);
                EXPECT_EQ(prefSet, mode == PdfCodes::ModeUseAttachments ? 0 : 1);
                if (fullScreen) {
                    // Full screen is set after key 7, so key 7 already holds this index's mode.
                    EXPECT_EQ(pdf.SetPageMode(3), 1);
                }
                EXPECT_EQ(pdf.SetPageLayout(index), 1);
                for (int key = 1; key <= 5; ++key)
                    EXPECT_EQ(pdf.SetViewerPreferences(key, (key + index) % 2), 1);
                EXPECT_EQ(pdf.SetViewerPreferences(6, index % 2), 1);
                ASSERT_EQ(pdf.SaveToFile(file), 1);
            }
            PdfCoreComponent pdf;
            ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
            const int m = pdf.GetPageMode();
            int shown = 0;
            // In full screen the box shows key 7 directly. Otherwise modes 4 and 5 step down by
            // one, the reverse of the writing step above.
            if (m == 3)
                shown = pdf.GetViewerPreferences(7);
            else if (m <= 5)
                shown = m - (m == 4 || m == 5 ? 1 : 0);
            EXPECT_EQ(m == 3, fullScreen);
            // Attachments cannot be the mode outside full screen; every other index comes back.
            if (!(fullScreen && index == 4)) {
                EXPECT_EQ(shown, index) << index << fullScreen;
            }
            // The layout is stored and read back as the plain index.
            EXPECT_EQ(pdf.GetPageLayout(), index);
            for (int key = 1; key <= 5; ++key)
                EXPECT_EQ(pdf.GetViewerPreferences(key), (key + index) % 2);
            EXPECT_EQ(pdf.GetViewerPreferences(6), index % 2);
        }
    }
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    // Mode 6, layout 6 and a preference value of 2 are out of range. Key 8 is unknown for both set
    // and get.
    EXPECT_EQ(pdf.SetPageMode(6), 0);
    EXPECT_EQ(pdf.SetPageLayout(6), 0);
    EXPECT_EQ(pdf.SetViewerPreferences(1, 2), 0);
    EXPECT_EQ(pdf.SetViewerPreferences(8, 0), 0);
    EXPECT_EQ(pdf.GetViewerPreferences(8), 0);
}
