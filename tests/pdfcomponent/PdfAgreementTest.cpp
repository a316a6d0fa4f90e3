// Answers that must agree with what other PDF tools (pdfinfo, qpdf, mutool) read from the same
// files, and between the component's two halves (LoadFromFile on qpdf, DAOpenFile on MuPDF).
#include "PdfFixture.h"
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfPageTree.h"
#include "Platform/pdf/PdfXmpMetadata.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

using PdfFixture::stream;

namespace {

const std::string kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Each test gets its own temporary directory, deleted with the fixture, so fixed names such as
// v.pdf or r.pdf are overwritten from case to case within a test and never shared between tests.
class PdfAgreement : public ::testing::Test
{
protected:
    // A failed write is reported as a test failure, but the path is still returned, so the later
    // load fails with its own message as well.
    QString make(const QString& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(PdfFixture::writeBytes(p, bytes));
        return p;
    }
    QString makeRaw(const QString& name, const PdfFixture::Raw& spec)
    {
        return make(name, PdfFixture::raw(spec));
    }
    QTemporaryDir dir;
};

// One page of 612 x 792 with the given content and page entries.
PdfFixture::Raw onePage(const std::string& content, const std::string& pageEntries = "",
                        const std::string& pagesEntries = "")
{
    // Objects are numbered from 1 in list order: catalog 1, page tree 2, page 3, font 4, content
    // stream 5. Tests that replace spec.objects[i] rely on this order. pageEntries is spliced into
    // the page dictionary and pagesEntries into the tree node, so an entry given as pagesEntries
    // reaches the page only by inheritance.
    PdfFixture::Raw spec;
    spec.objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 " + pagesEntries + ">>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R " +
            pageEntries + ">>",
        kFont,
        stream("", content),
    };
    return spec;
}

// A page tree whose one branch lists page 3 `listed` times and claims `claimed` pages.
PdfFixture::Raw repeatedPage(int listed, long long claimed)
{
    // Each repetition is the same indirect reference, so a reader that follows Kids literally sees
    // `listed` pages while one page object exists. `claimed` goes into /Count unchecked, e.g.
    // repeatedPage(3, 3) reads as three pages.
    std::string kids;
    for (int i = 0; i < listed; ++i)
        kids += "3 0 R ";
    PdfFixture::Raw spec;
    spec.objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(claimed) + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    };
    return spec;
}

QByteArray writtenBy(QPDFWriter& writer)
{
    // The output goes to memory with a static ID, so the same source always gives the same bytes;
    // the buffer's contents are then copied into the returned QByteArray.
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.write();
    auto shared = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(shared->getBuffer()), qsizetype(shared->getSize()));
}

} // namespace

TEST_F(PdfAgreement, VersionIsTheLaterOfHeaderAndCatalog)
{
    // The expected version is the later of header and catalog. A catalog /Version that is no valid
    // version, as /1.9, is ignored, so the 1.5 header stands.
    const struct
    {
        std::string header, catalog, expected;
    } cases[] = {
        {"1.4", "/1.7", "1.7"}, {"1.7", "/1.4", "1.7"},
        {"1.4", "", "1.4"},     {"1.5", "/1.9", "1.5"}, // not a version: the header stands
        {"1.6", "/2.0", "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header + " " + c.catalog);
        PdfFixture::Raw spec = onePage("BT /F1 24 Tf 72 700 Td (v) Tj ET");
        spec.header = c.header;
        // An empty catalog value leaves onePage's catalog without any /Version.
        if (!c.catalog.empty())
            spec.objects[0] = "<< /Type /Catalog /Pages 2 0 R /Version " + c.catalog + " >>";
        const QString file = makeRaw("v.pdf", spec);
        PdfComponent pdf;
        ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
        // The loaded document and the separate analysis of the same file must report the same
        // version.
        EXPECT_EQ(pdf.GetInformation(PdfCodes::InfoVersion).toStdString(), c.expected);
        const int id = pdf.AnalyseFile(file, QString());
        EXPECT_EQ(pdf.GetAnalysisInfo(id, PdfCodes::AnalysisVersion).toStdString(), c.expected);

        // What the properties dialog writes from a lower version box: the file keeps its version.
        EXPECT_EQ(pdf.SetInformation(PdfCodes::InfoVersion, "1.5"), 1);
        EXPECT_EQ(pdf.SetInformation(PdfCodes::InfoTitle, "saved"), 1);
        ASSERT_EQ(pdf.SaveToFile(dir.filePath("saved.pdf")), 1);
        PdfComponent reread;
        ASSERT_EQ(reread.LoadFromFile(dir.filePath("saved.pdf"), QString()), 1);
        // std::max compares strings, which orders these one-digit versions as numbers. A 1.4 file
        // saved after 1.5 was set rereads as 1.5, while a 1.7 or 2.0 file keeps its own version.
        EXPECT_EQ(reread.GetInformation(PdfCodes::InfoVersion).toStdString(),
                  std::max(c.expected, std::string("1.5")));
    }
}

TEST_F(PdfAgreement, PageTextIsOnlyWhatLiesOnThePage)
{
    // A crop box inherited from the page tree, text beyond it and text left of the page.
    const QString file = makeRaw("clip.pdf", onePage("BT /F1 24 Tf 20 100 Td (Inside crop) Tj ET "
                                                     "BT /F1 24 Tf 72 700 Td (Beyond crop) Tj ET "
                                                     "BT /F1 24 Tf -500 100 Td (Off the page) Tj ET",
                                                     "", "/CropBox [0 0 300 300] "));
    PdfComponent pdf;
    const int h = pdf.DAOpenFile(file, QString());
    ASSERT_NE(h, 0);
    // The width follows the inherited crop box, 300, not the 612 of the media box.
    EXPECT_EQ(pdf.DAGetPageWidth(h, 1), 300.0);
    // Only the text starting at (20, 100) lies in [0 0 300 300]. Text at y 700 is above the crop
    // box and text at x -500 is left of the page. With mode 7 each line comes back followed by two
    // line breaks.
    EXPECT_EQ(pdf.DAExtractPageText(h, 1, 7), QStringLiteral("Inside crop\n\n"));
}

TEST_F(PdfAgreement, PageTextHoldsWhatFormFieldsAndAnnotationsShow)
{
    // Appended to each appearance stream's dictionary, it makes the stream a form XObject whose
    // /F1 is the same Helvetica object the page uses.
    const std::string field = " /Type /XObject /Subtype /Form /Resources << /Font << /F1 4 0 R >> >>";
    PdfFixture::Raw withAppearances;
    // Objects 5 and 6 are a button and a text field, with appearances 8 and 9. The button's
    // caption is in /MK /CA and the field's value in /V. Object 10 is a free-text annotation
    // outside the form, drawn by stream 11.
    withAppearances.objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/F1 12 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 7 0 R /Annots [5 0 R 6 0 R 10 0 R] >>",
        kFont,
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (b1) /Rect [100 600 200 630] /P 3 0 R /F 4 "
        "/MK << /CA (Press Me) >> /AP << /N 8 0 R >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (t1) /V (Filled Value) /Rect [100 500 300 530] /P 3 0 R "
        "/F 4 /DA (/F1 12 Tf 0 g) /AP << /N 9 0 R >> >>",
        stream("", "BT /F1 24 Tf 72 700 Td (Body text) Tj ET"),
        stream("/BBox [0 0 100 30]" + field, "BT /F1 12 Tf 5 5 Td (Press Me) Tj ET"),
        stream("/BBox [0 0 200 30]" + field, "/Tx BMC BT /F1 12 Tf 2 5 Td (Filled Value) Tj ET EMC"),
        "<< /Type /Annot /Subtype /FreeText /Rect [100 300 300 330] /Contents (Free note) "
        "/DA (/Helv 12 Tf 0 g) /F 4 /AP << /N 11 0 R >> >>",
        stream("/BBox [0 0 200 30]" + field, "BT /F1 12 Tf 2 5 Td (Free note) Tj ET"),
    };
    // The same fields without appearances: the viewer draws them from their values.
    PdfFixture::Raw drawnByViewer = withAppearances;
    // /NeedAppearances, with /DR naming Helv and a /DA on each widget, gives the viewer what it
    // needs to draw the fields itself.
    drawnByViewer.objects[0] =
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] "
        "/NeedAppearances true /DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 12 Tf 0 g) >> >>";
    // The free-text annotation is left out of /Annots in this variant, so its text is absent from
    // the expected string.
    drawnByViewer.objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                               "/F1 4 0 R >> >> /Contents 7 0 R /Annots [5 0 R 6 0 R] >>";
    // Both widgets lose /AP, leaving only the caption and the value to draw from.
    drawnByViewer.objects[4] =
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (b1) /Rect [100 600 200 "
        "630] /P 3 0 R /F 4 /MK << /CA (Press Me) >> /DA (/Helv 12 Tf 0 g) >>";
    drawnByViewer.objects[5] =
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (t1) /V (Filled Value) /Rect [100 500 "
        "300 530] /P 3 0 R /F 4 /DA (/Helv 12 Tf 0 g) >>";
    const struct
    {
        const char* name;
        PdfFixture::Raw spec;
        QString expected;
    } cases[] = {
        {"appearances.pdf", withAppearances, "Body text\n\nFree note\n\nPress Me\n\nFilled Value\n\n"},
        {"values.pdf", drawnByViewer, "Body text\n\nPress Me\n\nFilled Value\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfComponent pdf;
        const int h = pdf.DAOpenFile(makeRaw(c.name, c.spec), QString());
        ASSERT_NE(h, 0);
        // Both expected strings put the page content first, then the annotations' text. With no
        // appearance streams, the caption and the value must still come out.
        EXPECT_EQ(pdf.DAExtractPageText(h, 1, 7), c.expected);
    }
}

TEST_F(PdfAgreement, RotationThatIsNoMultipleOf90IsReportedAsDrawn)
{
    const struct
    {
        // reported is the /Rotate value taken to the nearest quarter turn and brought into 0 to
        // 270. For example, 60 gives 90, -60 gives -90 and so 270, 135 (halfway) gives 180, 44
        // gives 0 and 450 wraps to 90.
        int rotate, reported;
    } cases[] = {{60, 90}, {-60, 270}, {135, 180}, {44, 0}, {450, 90}, {-90, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate);
        PdfFixture::Raw spec =
            onePage("BT /F1 24 Tf 72 100 Td (r) Tj ET", "/Rotate " + std::to_string(c.rotate) + " ");
        // This replacement drops the /Rotate given through onePage and its /Resources, so /F1 is
        // unresolved. The case checks geometry, not text.
        spec.objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 5 0 R /Rotate " +
                          std::to_string(c.rotate) + " >>";
        PdfComponent pdf;
        const int h = pdf.DAOpenFile(makeRaw("r.pdf", spec), QString());
        ASSERT_NE(h, 0);
        EXPECT_EQ(pdf.DAPageRotation(h, 1), c.reported);
        // Width and height stay those of the unrotated media box, whatever the rotation.
        EXPECT_EQ(pdf.DAGetPageWidth(h, 1), 400.0);
        EXPECT_EQ(pdf.DAGetPageHeight(h, 1), 200.0);
        QImage drawn;
        // At 72 dpi one point is one pixel, so the 400 x 200 page renders as 200 x 400 after a
        // quarter turn and as 400 x 200 after 0 or 180.
        ASSERT_TRUE(drawn.loadFromData(pdf.DARenderPageToVariant(h, 1, 0, 72), "BMP"));
        const bool quarter = c.reported == 90 || c.reported == 270;
        EXPECT_EQ(drawn.size(), quarter ? QSize(200, 400) : QSize(400, 200));
    }
}

TEST_F(PdfAgreement, ALinearizedFileQpdfCannotLinearizeIsSavedPlainly)
{
    // Linearized, with an update that adds object 5 in a second generation: qpdf writes such a file
    // but cannot linearize it.
    auto build = [](size_t length) {
        // build writes the whole file with `length` placed in /L of the linearization dictionary
        // in object 1.
        std::string out = "%PDF-1.4\n";
        std::vector<size_t> at;
        auto object = [&](const std::string& id, const std::string& body) {
            at.push_back(out.size());
            out += id + " obj\n" + body + "\nendobj\n";
        };
        char lin[96];
        // %010zu gives /L exactly ten digits, so the file's size does not depend on the number
        // written; the two-pass call below relies on this.
        std::snprintf(lin, sizeof lin, "<< /Linearized 1 /L %010zu /N 1 /O 4 /E 0 /H [0 0] /T 0 >>", length);
        object("1 0", lin);
        object("2 0", "<< /Type /Catalog /Pages 3 0 R >>");
        object("3 0", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        object("4 0", "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
        object("5 0", stream("", "BT /F1 24 Tf 72 700 Td (Kept text) Tj ET"));
        // One cross-reference entry is 20 bytes with its line end; 24 leaves room for the
        // terminator.
        char entry[24];
        const size_t first = out.size();
        // `first` is where the original table starts; both the first startxref and the update's
        // /Prev point at it.
        out += "xref\n0 6\n0000000000 65535 f \n";
        for (size_t offset : at) {
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            out += entry;
        }
        out += "trailer\n<< /Size 6 /Root 2 0 R >>\nstartxref\n" + std::to_string(first) + "\n%%EOF\n";
        // Offsets recorded from here on belong to the update appended after the first %%EOF.
        at.clear();
        object("4 0",
               "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 1 R >> "
               ">> /Contents 5 0 R >>");
        object("5 1", kFont);
        const size_t second = out.size();
        // The update's table has two subsections: the free entry 0, then two entries from object 4
        // on. Object 4 is at generation 0 and object 5 at generation 1.
        out += "xref\n0 1\n0000000000 65535 f \n4 2\n";
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at[0]);
        out += entry;
        std::snprintf(entry, sizeof entry, "%010zu 00001 n \n", at[1]);
        out += entry;
        out += "trailer\n<< /Size 6 /Root 2 0 R /Prev " + std::to_string(first) + " >>\nstartxref\n" +
               std::to_string(second) + "\n%%EOF\n";
        return out;
    };
    // The first pass, with /L 0, measures the file. The second writes that size, which is then its
    // own size because /L has a fixed width.
    const std::string bytes = build(build(0).size());
    const QString file = make("lin.pdf", QByteArray::fromStdString(bytes));
    PdfComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    ASSERT_EQ(pdf.Linearized(), 1);
    EXPECT_EQ(pdf.SetInformation(PdfCodes::InfoTitle, QStringLiteral("新标题")), 1);
    // The save writes over the very file the component loaded.
    ASSERT_EQ(pdf.SaveToFile(file), 1);
    // No error code is left either: the file is saved without linearization instead of the save
    // failing.
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::NoError);
    PdfComponent reread;
    ASSERT_EQ(reread.LoadFromFile(file, QString()), 1);
    EXPECT_EQ(reread.GetInformation(PdfCodes::InfoTitle), QStringLiteral("新标题"));
    EXPECT_EQ(reread.PageCount(), 1);
    // Nothing else may remain in the directory, such as a temporary file from the save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lin.pdf"});
}

TEST_F(PdfAgreement, BothHalvesGiveOneFileOneAnswer)
{
    using PdfPageTree::kMaxPages;
    using PdfPageTree::kMaxRepeatedPages;
    const std::string text = "BT /F1 24 Tf 72 700 Td (Found again) Tj ET";

    // Objects only: no cross-reference table and no trailer.
    PdfFixture::Raw bare = onePage(text);
    // raw then writes only the header and objects, so each reader has to find the objects without
    // any table.
    bare.xref = false;
    bare.trailer = false;
    // A cross-reference stream that startxref does not point to.
    QByteArray lostStream;
    {
        QPDF source;
        const QByteArray plain = PdfFixture::raw(onePage(text));
        source.processMemoryFile("plain", plain.constData(), size_t(plain.size()));
        QPDFWriter writer(source);
        // Generated object streams make qpdf put the cross-reference data in a stream. Afterwards
        // startxref is replaced by 999999, so it no longer points to that stream.
        writer.setObjectStreamMode(qpdf_o_generate);
        lostStream = writtenBy(writer);
        const qsizetype at = lostStream.lastIndexOf("startxref");
        // lastIndexOf gives -1 when the keyword is absent; requiring a positive index keeps left()
        // from cutting at a wrong place.
        ASSERT_GT(at, 0);
        lostStream = lostStream.left(at) + "startxref\n999999\n%%EOF\n";
    }
    // Two branches of the tree share a subtree.
    PdfFixture::Raw shared;
    // Object 2 lists node 4 twice, so the one page is reached by two paths and /Count 2 counts it
    // twice.
    shared.objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 4 0 R] /Count 2 >>",
                      "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 612 792] >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 2 0 R >>"};

    // A long list of kids repeating one branch.
    PdfFixture::Raw sharedOften = repeatedPage(1, 1);
    // This gives kMaxRepeatedPages + 2 references to the same branch node, past the repeat limit,
    // while /Count claims 1.
    std::string branches;
    for (int i = 0; i < kMaxRepeatedPages + 2; ++i)
        branches += "4 0 R ";
    sharedOften.objects[1] = "<< /Type /Pages /Kids [" + branches + "] /Count 1 >>";
    // Page 3 is re-parented to the new branch node, which is appended as object 4.
    sharedOften.objects[2] = "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 612 792] >>";
    sharedOften.objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 2 0 R >>");

    // Each case must either load in both halves with the same page count, or fail in both with the
    // same code. A shared branch gives Damaged even when repeated past the limit. A repeated page
    // past it, or a claimed count above kMaxPages, gives TooLarge.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int code;  // 0: both load
        int pages; // when both load
    } cases[] = {
        {"bare.pdf", PdfFixture::raw(bare), 0, 1},
        {"lost-xref-stream.pdf", lostStream, 0, 1},
        {"repeated-few.pdf", PdfFixture::raw(repeatedPage(3, 3)), 0, 3},
        {"repeated-many.pdf", PdfFixture::raw(repeatedPage(kMaxRepeatedPages + 2, kMaxRepeatedPages + 2)),
         PdfCodes::TooLarge, 0},
        {"claims-too-many.pdf", PdfFixture::raw(repeatedPage(1, kMaxPages + 1LL)), PdfCodes::TooLarge, 0},
        {"lists-more-than-claimed.pdf", PdfFixture::raw(repeatedPage(kMaxRepeatedPages + 2, 1)),
         PdfCodes::TooLarge, 0},
        {"shared-branch.pdf", PdfFixture::raw(shared), PdfCodes::Damaged, 0},
        {"shared-branch-often.pdf", PdfFixture::raw(sharedOften), PdfCodes::Damaged, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = make(c.name, c.bytes);
        PdfComponent pdf;
        const int loaded = pdf.LoadFromFile(file, QString());
        // Each code is read right after its call, because the next call sets LastErrorCode again.
        const int loadCode = pdf.LastErrorCode();
        const int h = pdf.DAOpenFile(file, QString());
        const int openCode = pdf.LastErrorCode();
        if (c.code == 0) {
            ASSERT_EQ(loaded, 1) << loadCode;
            ASSERT_NE(h, 0) << openCode;
            EXPECT_EQ(pdf.PageCount(), c.pages);
            EXPECT_EQ(pdf.DAGetPageCount(h), c.pages);
            // Text is checked only for the one-page files, which all carry onePage's content; the
            // repeated-page tree has no content stream.
            if (c.pages == 1) {
                EXPECT_EQ(pdf.DAExtractPageText(h, 1, 7), QStringLiteral("Found again\n\n"));
            }
        } else {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(h, 0);
            EXPECT_EQ(loadCode, c.code);
            EXPECT_EQ(openCode, c.code);
        }
    }

    // The damaged files kept with the tests: the same answer from both halves.
    const QDir damaged(QStringLiteral(PELLAM_TEST_DATA "/pdf/damaged"));
    // These fixtures carry no expected answer. Both halves must accept or refuse together, with
    // the same code, and agree on the page count when both accept.
    for (const QString& name : damaged.entryList({"*.pdf"}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        PdfComponent pdf;
        const int loaded = pdf.LoadFromFile(damaged.filePath(name), QString());
        const int loadCode = pdf.LastErrorCode();
        const int h = pdf.DAOpenFile(damaged.filePath(name), QString());
        EXPECT_EQ(loaded == 1, h != 0);
        // Here LastErrorCode holds the code DAOpenFile left, the last call made.
        EXPECT_EQ(loadCode, pdf.LastErrorCode());
        if (loaded && h) {
            EXPECT_EQ(pdf.PageCount(), pdf.DAGetPageCount(h));
        }
    }
}

TEST_F(PdfAgreement, TheXmpPacketFollowsTheInformationWritten)
{
    // As Ghostscript writes it: properties as elements and as attributes, inside xpacket marks.
    const std::string xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Producer=\"GPL "
        "Ghostscript\" "
        "pdf:Keywords=\"old keys\"/>\n"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
        "<xmp:CreateDate>2010-01-01T00:00:00Z</xmp:CreateDate><xmp:CreatorTool>Writer</xmp:CreatorTool>"
        "</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Old title</rdf:li></rdf:Alt></dc:title>"
        "<dc:creator><rdf:Seq><rdf:li>Old author</rdf:li></rdf:Seq></dc:creator></rdf:Description>\n"
        "</rdf:RDF></x:xmpmeta>\n                                        \n<?xpacket end=\"w\"?>";
    PdfFixture::Raw spec = onePage("BT /F1 24 Tf 72 700 Td (x) Tj ET");
    // The catalog points at the metadata stream, object 6, and the trailer's /Info at object 7,
    // pushed in that order after onePage's five objects.
    spec.objects[0] = "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>";
    spec.objects.push_back(stream("/Type /Metadata /Subtype /XML", xmp));
    spec.objects.push_back("<< /Title (Old title) /Author (Old author) /Producer (GPL Ghostscript) >>");
    spec.trailerExtra = "/Info 7 0 R ";
    const QString file = makeRaw("xmp.pdf", spec);
    {
        PdfComponent pdf;
        ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
        // The title carries &, < and >, which must come out escaped in the XML.
        EXPECT_EQ(pdf.SetInformation(PdfCodes::InfoTitle, QStringLiteral("新的标题 & <more>")), 1);
        EXPECT_EQ(pdf.SetInformation(PdfCodes::InfoAuthor, QStringLiteral("作者")), 1);
        // An empty keywords value removes the entry. In the packet it is the pdf:Keywords
        // attribute, not an element, that must go.
        EXPECT_EQ(pdf.SetInformation(PdfCodes::InfoKeywords, QString()), 1);
        // The PDF date with offset +08'00' must be rewritten as an XMP date with +08:00.
        EXPECT_EQ(pdf.SetInformation(PdfCodes::InfoCreationDate, "D:20120315093000+08'00'"), 1);
        // The save writes over the source file. The component is destroyed at the end of this
        // block, before qpdf reads the result.
        ASSERT_EQ(pdf.SaveToFile(file), 1);
    }
    QPDF saved;
    saved.processFile(QFile::encodeName(file).constData());
    // qpdf_dl_generalized decodes the stream's filters, so the packet text is compared rather than
    // its encoded bytes.
    const std::shared_ptr<Buffer> data =
        saved.getRoot().getKey("/Metadata").getStreamData(qpdf_dl_generalized);
    const QString packet =
        QString::fromUtf8(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
    // The xpacket wrapper must survive at both ends of the rewritten packet.
    EXPECT_TRUE(packet.startsWith("<?xpacket begin=")) << qPrintable(packet);
    EXPECT_TRUE(packet.contains("<?xpacket end=\"w\"?>"));
    EXPECT_TRUE(packet.contains(QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">新的标题 "
                                               "&amp; &lt;more&gt;</rdf:li></rdf:Alt></dc:title>")))
        << qPrintable(packet);
    EXPECT_TRUE(
        packet.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>作者</rdf:li></rdf:Seq></dc:creator>")));
    EXPECT_TRUE(packet.contains("<xmp:CreateDate>2012-03-15T09:30:00+08:00</xmp:CreateDate>"));
    // Unchanged entries stay, a removed one goes.
    EXPECT_TRUE(packet.contains("pdf:Producer=\"GPL Ghostscript\""));
    EXPECT_TRUE(packet.contains("<xmp:CreatorTool>Writer</xmp:CreatorTool>"));
    EXPECT_FALSE(packet.contains("Keywords"));
    // No old title or author may remain anywhere in the packet.
    EXPECT_FALSE(packet.contains("Old"));
}

TEST(PdfXmpDate, PdfDatesAreWrittenAsXmpDates)
{
    const struct
    {
        const char* pdf;
        const char* xmp;
    } cases[] = {
        {"D:20120315093000+08'00'", "2012-03-15T09:30:00+08:00"},
        {"D:20130101000000Z", "2013-01-01T00:00:00Z"},
        {"D:2014", "2014-01-01"},
        {"20150203", "2015-02-03"},
        {"D:201603041200-05'30", "2016-03-04T12:00:00-05:30"},
        {"yesterday", ""},
    };
    // Missing month and day become 01, as with D:2014. The D: prefix is optional. A date without
    // seconds gets 00, and an offset without its closing apostrophe is still read. Text that is no
    // date gives an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(PdfXmp::xmpDate(c.pdf), QString::fromLatin1(c.xmp)) << c.pdf;
}
