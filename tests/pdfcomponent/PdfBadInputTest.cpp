/*
 * Feeds damaged, truncated and non-PDF files to both halves of PdfComponent, the qpdf-based
 * LoadFromFile side and the DAOpenFile side. Each must answer every getter without crashing, and a
 * refusal must leave an error code. readEverything calls all getters in the order a caller would.
 * kDamages turns the bytes of a good fixture file into broken copies. For these copies, the page
 * count reported by the qpdf command-line tool is the expected answer.
 */
#include "PdfFixture.h"
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfComponent.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every reading a caller makes of a file; whatever the file, it must answer and never crash.
void readEverything(PdfComponent& pdf, const QString& file)
{
    // On success every getter is called across its key range. Return values are ignored, since the
    // only demand is an answer without a crash.
    if (pdf.LoadFromFile(file, QString()) == 1) {
        for (int key = 0; key <= 8; ++key)
            pdf.GetInformation(key);
        pdf.PageCount();
        pdf.Linearized();
        pdf.GetCustomKeys(1);
        // Whatever id comes back for the open action, even with no open action in the file, is
        // passed to the destination getters.
        const int d = pdf.GetOpenActionDestination();
        pdf.GetDestPage(d);
        pdf.GetDestType(d);
        pdf.GetDestValue(d, 5);
        pdf.GetPageLayout();
        pdf.GetPageMode();
        for (int key = 1; key <= 7; ++key)
            pdf.GetViewerPreferences(key);
        // Font indexes run from 1 to the count FindFonts gives. Each id from GetFontID is selected
        // before FontName and FontType read it.
        for (int i = 1, n = pdf.FindFonts(); i <= n; ++i) {
            pdf.SelectFont(pdf.GetFontID(i));
            pdf.FontName();
            pdf.FontType();
        }
    } else {
        // A refused file must leave a nonzero error code and empty answers.
        EXPECT_NE(pdf.LastErrorCode(), 0);
        EXPECT_EQ(pdf.GetInformation(2), QString());
        EXPECT_EQ(pdf.PageCount(), 0);
    }
    // The analysis runs whether or not the load succeeded.
    const int id = pdf.AnalyseFile(file, QString());
    pdf.GetAnalysisInfo(id, 23);
    const int h = pdf.DAOpenFile(file, QString());
    if (!h) {
        EXPECT_NE(pdf.LastErrorCode(), 0);
        return;
    }
    // At most five pages are read. The page calls take the reference DAFindPage returns for each
    // page number.
    for (int page = 1, n = std::min(pdf.DAGetPageCount(h), 5); page <= n; ++page) {
        const int ref = pdf.DAFindPage(h, page);
        pdf.DAGetPageWidth(h, ref);
        pdf.DAPageRotation(h, ref);
        pdf.DARenderPageToVariant(h, ref, 0, 72);
        pdf.DAExtractPageText(h, ref, 7);
    }
    pdf.DACloseFile(h);
}

// The page count qpdf's own recovery gives a file, or -1 when qpdf cannot read it either.
int QpdfPageCount(const QString& qpdf, const QString& file)
{
    QProcess process;
    process.start(qpdf, {QStringLiteral("--show-npages"), file});
    // A run longer than sixty seconds, or one that crashes, counts as unreadable.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    // 3 is qpdf's exit code for "done, with warnings": a repaired file.
    if (process.exitCode() != 0 && process.exitCode() != 3)
        return -1;
    bool ok = false;
    // The output must be a bare number after trimming; anything else gives -1.
    const int count = process.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? count : -1;
}

// A named change from the bytes of a good file to a damaged copy. apply holds a captureless
// lambda, which converts to this plain function pointer.
struct Damage
{
    const char* name;
    QByteArray (*apply)(const QByteArray& good);
};

const Damage kDamages[] = {
    {"junk before the header",
     [](const QByteArray& good) {
         // 2000 bytes of a fixed pattern, so every run damages the file the same way. Any "%PDF"
         // in the junk is broken, so the real header after it is the only one.
         QByteArray junk(2000, '\0');
         for (qsizetype i = 0; i < junk.size(); ++i)
             junk[i] = char((i * 37 + 11) % 251);
         return junk.replace("%PDF", "%PDx") + good;
     }},
    {"no cross-reference table",
     [](const QByteArray& good) {
         const qsizetype xref = good.lastIndexOf("\nxref\n");
         const qsizetype trailer = good.indexOf("trailer", xref);
         // The last table is cut from its "xref" line up to "trailer". Since the kept part ends
         // with the newline before xref, the unchanged startxref offset now lands on "trailer".
         return good.left(xref + 1) + good.mid(trailer);
     }},
    {"startxref past the end",
     [](const QByteArray& good) {
         // The 10 skips "startxref\n". The number up to the next newline is replaced by ten times
         // the file size.
         const qsizetype at = good.lastIndexOf("startxref\n") + 10;
         const qsizetype end = good.indexOf('\n', at);
         return good.left(at) + QByteArray::number(good.size() * 10) + good.mid(end);
     }},
    {"flipped bytes throughout",
     [](const QByteArray& good) {
         QByteArray bytes = good;
         // Every 211th byte from offset 300 on is altered, so the header is left as it was.
         for (qsizetype i = 300; i < bytes.size(); i += 211)
             bytes[i] = char(bytes[i] ^ 0x55);
         return bytes;
     }},
    {"broken startxref",
     [](const QByteArray& good) {
         const qsizetype at = good.lastIndexOf("startxref\n") + 10;
         const qsizetype end = good.indexOf('\n', at);
         // A third of the file size points into the body, far before the table at the end.
         return good.left(at) + QByteArray::number(good.size() / 3) + good.mid(end);
     }},
    {"flipped bytes",
     [](const QByteArray& good) {
         QByteArray bytes = good;
         // The offsets of the cross-reference table no longer point at their objects.
         const qsizetype table = bytes.lastIndexOf("\nxref\n") + 6;
         for (qsizetype i = table + 30; i < table + 120 && i < bytes.size(); i += 7)
             bytes[i] = char(bytes[i] ^ 0x04);
         return bytes;
     }},
};

} // namespace

TEST(PdfBadInput, DamagedCopiesOpenAsQpdfsRecoveryReadsThem)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // The qpdf tool is the reference for page counts, so the test is skipped without it.
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    QTemporaryDir dir;
    PdfFixture::Spec spec;
    spec.pages = {{612, 792, 0, "one"}, {612, 792, 0, "two"}, {595, 842, 90, "three"}};
    const QString good = dir.filePath("good.pdf");
    ASSERT_TRUE(PdfFixture::write(good, spec));
    const QByteArray bytes = PdfFixture::readAll(good);
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const QString copy = dir.filePath(QString::fromLatin1(damage.name) + ".pdf");
        ASSERT_TRUE(PdfFixture::writeBytes(copy, damage.apply(bytes)));
        const int pages = QpdfPageCount(qpdf, copy);
        // A copy qpdf cannot recover would leave nothing to compare, so it fails here rather than
        // below.
        ASSERT_GT(pages, 0) << "qpdf reads it";
        PdfComponent pdf;
        ASSERT_EQ(pdf.LoadFromFile(copy, QString()), 1) << pdf.LastErrorCode();
        EXPECT_EQ(pdf.PageCount(), pages);
        const int h = pdf.DAOpenFile(copy, QString());
        ASSERT_NE(h, 0) << pdf.LastErrorCode();
        EXPECT_EQ(pdf.DAGetPageCount(h), pages);
        pdf.DACloseFile(h);
    }
    // A file that neither reads is still refused with its answer.
    const QString text = dir.filePath("text.pdf");
    // 4000 bytes of 'x' hold no header at all.
    ASSERT_TRUE(PdfFixture::writeBytes(text, QByteArray(4000, 'x')));
    PdfComponent pdf;
    EXPECT_EQ(pdf.LoadFromFile(text, QString()), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::NotPdf);
    EXPECT_EQ(pdf.DAOpenFile(text, QString()), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::NotPdf);
}

TEST(PdfBadInput, DamagedFixturesAnswerWithoutCrashing)
{
    const QDir damaged(QStringLiteral(PELLAM_TEST_DATA "/pdf/damaged"));
    const QStringList files = damaged.entryList({"*.pdf"}, QDir::Files);
    // At least five fixtures are required, so an emptied data directory cannot pass unnoticed.
    ASSERT_GE(files.size(), 5);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        PdfComponent pdf;
        readEverything(pdf, damaged.filePath(name));
    }
}

TEST(PdfBadInput, SpecificDamageGivesTheExpectedAnswers)
{
    const QString data = QStringLiteral(PELLAM_TEST_DATA "/pdf/damaged/");
    PdfComponent pdf;
    // One component is reused across all these files. Each error code is checked before the next
    // call replaces it.
    EXPECT_EQ(pdf.LoadFromFile(data + "header-only.pdf", QString()), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::Damaged);
    EXPECT_EQ(pdf.DAOpenFile(data + "header-only.pdf", QString()), 0);
    // A page far beyond any screen is refused rather than allocated.
    const int h = pdf.DAOpenFile(data + "huge-page.pdf", QString());
    ASSERT_NE(h, 0);
    // The page opens, but rendering it must give no image and leave TooLarge.
    EXPECT_TRUE(pdf.DARenderPageToVariant(h, 1, 0, 96).isEmpty());
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::TooLarge);
    // Sixteen million pages claimed in a few hundred bytes: refused by both halves.
    EXPECT_EQ(pdf.LoadFromFile(data + "shared-page-tree.pdf", QString()), 0);
    EXPECT_EQ(pdf.DAOpenFile(data + "shared-page-tree.pdf", QString()), 0);
    // The code checked is the one DAOpenFile left after refusing the file.
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::TooLarge);
    // Repaired on opening: the content is still there.
    const int r = pdf.DAOpenFile(data + "no-xref.pdf", QString());
    ASSERT_NE(r, 0);
    EXPECT_TRUE(pdf.DAExtractPageText(r, 1, 7).contains("Damaged but readable"));
}

TEST(PdfBadInput, EveryTruncationOfAGoodFileIsSafe)
{
    QTemporaryDir dir;
    PdfFixture::Spec spec;
    spec.pages = {{612, 792, 90, "one"}, {612, 792, 0, "two"}};
    spec.info = {{"/Title", PdfFixture::utf16be(QStringLiteral("标题"))}};
    spec.encryption = PdfFixture::Encryption::Aes128;
    const QString good = dir.filePath("good.pdf");
    ASSERT_TRUE(PdfFixture::write(good, spec));
    const QByteArray bytes = PdfFixture::readAll(good);
    const QString cut = dir.filePath("cut.pdf");
    PdfComponent pdf;
    // A step of a fortieth of the size, at least 1, gives about forty cuts, from the empty file up
    // to below the full length.
    for (qsizetype length = 0; length < bytes.size(); length += std::max<qsizetype>(1, bytes.size() / 40)) {
        QFile f(cut);
        // Truncate empties the file first, so a shorter cut keeps no bytes from the one before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(length));
        f.close();
        SCOPED_TRACE(length);
        // The same component reads every cut, so each load follows the previous one, failed or
        // not.
        readEverything(pdf, cut);
    }
}
