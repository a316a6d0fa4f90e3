/*
 * Checks the font scan and the security analysis of PdfCoreComponent against PDFs built with qpdf.
 * The font test adds fonts of several kinds to a two-page fixture through Spec::edit, one of them
 * inside a form XObject on page 2. It then walks the fonts by one-based index through GetFontID
 * and SelectFont and compares name, type code and family. The security test writes one file per
 * case with an encryption, a user password and permission flags, runs AnalyseFile, and reads the
 * numbered answers back through GetAnalysisInfo with the returned id.
 */
#include "PdfFixture.h"
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfCoreComponent.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qpdf/QPDFObjectHandle.hh>

#include <map>

namespace {

// Runs as Spec::edit before the fixture is written. It relies on page 1's /Resources already
// having a /Font dictionary, and on a second page existing for getAllPages()[1]. It adds /F2 to
// /F6 on page 1 and /F7 inside a form on page 2.
void addFonts(QPDF& pdf)
{
    auto font = [&](const std::string& text) {
        return pdf.makeIndirectObject(QPDFObjectHandle::parse(text));
    };
    // An empty fileKey leaves out the embedded program and an empty family leaves out /FontFamily.
    // The fonts below differ in just these two entries and their subtype.
    auto descriptor = [&](const std::string& fileKey, const std::string& family) {
        QPDFObjectHandle d = QPDFObjectHandle::parse("<< /Type /FontDescriptor /Flags 32 >>");
        if (!family.empty())
            d.replaceKey("/FontFamily", QPDFObjectHandle::newString(family));
        if (!fileKey.empty())
            d.replaceKey(fileKey, pdf.newStream(std::string("font program")));
        return pdf.makeIndirectObject(d);
    };
    QPDFObjectHandle first = pdf.getAllPages()[0];
    QPDFObjectHandle fonts = first.getKey("/Resources").getKey("/Font");
    // This is a TrueType font with a family but no program, so the test expects FontTrueType with
    // family Arial.
    QPDFObjectHandle tt = font("<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>");
    tt.replaceKey("/FontDescriptor", descriptor("", "Arial"));
    fonts.replaceKey("/F2", tt);
    // The ABCDEF+ prefix marks a subset. The name is expected without the prefix, typed
    // FontSubsetted, although a /FontFile2 is embedded.
    QPDFObjectHandle subset = font("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+SimSun >>");
    subset.replaceKey("/FontDescriptor", descriptor("/FontFile2", ""));
    fonts.replaceKey("/F3", subset);
    // A Type3 font has no /BaseFont, so the test expects its /Name, Glyphs, as the font name.
    fonts.replaceKey("/F4",
                     font("<< /Type /Font /Subtype /Type3 /Name /Glyphs /FontMatrix [0.001 0 0 0.001 0 0] "
                          "/CharProcs << >> /Encoding << >> /FirstChar 0 /LastChar 0 /Widths [0] >>"));
    // The CIDFont becomes indirect only when it is appended to /DescendantFonts. The Type0 parent
    // and this descendant are expected as a single font, KozMin, typed FontPackaged.
    QPDFObjectHandle cid =
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMin >>");
    cid.replaceKey("/FontDescriptor", descriptor("/FontFile3", ""));
    QPDFObjectHandle type0 =
        font("<< /Type /Font /Subtype /Type0 /BaseFont /KozMin /Encoding /Identity-H >>");
    type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray());
    type0.getKey("/DescendantFonts").appendItem(pdf.makeIndirectObject(cid));
    fonts.replaceKey("/F5", type0);
    QPDFObjectHandle t1 = font("<< /Type /Font /Subtype /Type1 /BaseFont /Custom >>");
    t1.replaceKey("/FontDescriptor", descriptor("/FontFile", "Custom Sans"));
    fonts.replaceKey("/F6", t1);
    // A form XObject on page 2 with a standard font of its own.
    QPDFObjectHandle form = pdf.newStream(std::string("BT /F7 10 Tf (x) Tj ET"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
    QPDFObjectHandle formRes = QPDFObjectHandle::parse("<< /Font << >> >>");
    formRes.getKey("/Font").replaceKey("/F7",
                                       font("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
    form.getDict().replaceKey("/Resources", formRes);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/X1", form);
    QPDFObjectHandle second = pdf.getAllPages()[1];
    second.getKey("/Resources").replaceKey("/XObject", xobjects);
}

} // namespace

TEST(PdfFonts, EveryFontIsFoundOnceWithItsTypeAndFamily)
{
    QTemporaryDir dir;
    PdfFixture::Spec spec;
    spec.pages.resize(2);
    spec.edit = addFonts;
    const QString file = dir.filePath("fonts.pdf");
    ASSERT_TRUE(PdfFixture::write(file, spec));
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    // Seven fonts are expected: the fixture's Helvetica plus the six added, with the Type0 and its
    // CIDFont counted as one.
    ASSERT_EQ(pdf.FindFonts(), 7);
    ASSERT_EQ(pdf.FontCount(), 7);
    // Keying by name keeps the check independent of the order in which the scan lists the fonts.
    std::map<QString, std::pair<int, QString>> found;
    for (int i = 1; i <= pdf.FontCount(); ++i) {
        ASSERT_EQ(pdf.SelectFont(pdf.GetFontID(i)), 1);
        found[pdf.FontName()] = {pdf.FontType(), pdf.FontFamily()};
    }
    const std::map<QString, std::pair<int, QString>> expected = {
        {"Helvetica", {PdfCodes::FontStandard, ""}},   {"Arial", {PdfCodes::FontTrueType, "Arial"}},
        {"SimSun", {PdfCodes::FontSubsetted, ""}},     {"Glyphs", {PdfCodes::FontType3, ""}},
        {"KozMin", {PdfCodes::FontPackaged, ""}},      {"Custom", {PdfCodes::FontType1, "Custom Sans"}},
        {"Times-Roman", {PdfCodes::FontStandard, ""}},
    };
    EXPECT_EQ(found, expected);
    // Font IDs are looked up by one-based index up to FontCount, so index 8 answers 0.
    EXPECT_EQ(pdf.GetFontID(8), 0);
    EXPECT_EQ(pdf.SelectFont(0), 0);
    EXPECT_EQ(pdf.FontName(), QString()); // no font selected after a refused selection
    EXPECT_EQ(pdf.FontType(), 0);
}

TEST(PdfSecurity, AnalysisAnswersTheIndexesOfTheAnalysisTexts)
{
    using namespace PdfCodes;
    // answers maps an analysis-text index to its expected answer code, and indexes a case leaves
    // out go unchecked. Index 21 reads AnswerYes only where a user password is set. In the AES-256
    // case, index 22 is expected as AnswerUnknown rather than a cipher code.
    const struct
    {
        const char* name;
        PdfFixture::Encryption encryption;
        std::string user;
        bool print, highRes, copy, modify, annotate;
        QString password;
        std::map<int, int> answers;
    } cases[] = {
        {"plain",
         PdfFixture::Encryption::None,
         "",
         true,
         true,
         true,
         true,
         true,
         "",
         {{20, AnswerNone},
          {21, AnswerNo},
          {22, AnswerNone},
          {23, AnswerAllowed},
          {25, AnswerAllowed},
          {29, AnswerAllowed}}},
        {"rc4-40 restricted",
         PdfFixture::Encryption::Rc4_40,
         "",
         false,
         false,
         false,
         true,
         false,
         "",
         {{20, AnswerStandardSecurity},
          {21, AnswerNo},
          {22, AnswerRc4_40},
          {23, AnswerNotAllowed},
          {24, AnswerAllowed},
          {25, AnswerNotAllowed},
          {26, AnswerNotAllowed}}},
        {"aes-128 low-res print",
         PdfFixture::Encryption::Aes128,
         "",
         true,
         false,
         true,
         false,
         true,
         "",
         {{22, AnswerAes128},
          {23, AnswerLowResolution},
          {24, AnswerNotAllowed},
          {25, AnswerAllowed},
          {26, AnswerAllowed},
          {27, AnswerAllowed},
          {28, AnswerAllowed},
          {29, AnswerNotAllowed}}},
        {"aes-256 with open password",
         PdfFixture::Encryption::Aes256,
         "user",
         true,
         true,
         false,
         true,
         true,
         "user",
         {{20, AnswerStandardSecurity},
          {21, AnswerYes},
          {22, AnswerUnknown},
          {23, AnswerAllowed},
          {25, AnswerNotAllowed}}},
    };
    // Every case overwrites sec.pdf in the same directory, and each case uses a fresh component.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        PdfFixture::Spec spec;
        spec.encryption = c.encryption;
        spec.userPassword = c.user;
        spec.allowPrint = c.print;
        spec.allowHighResPrint = c.highRes;
        spec.allowCopy = c.copy;
        spec.allowModify = c.modify;
        spec.allowAnnotate = c.annotate;
        const QString file = dir.filePath("sec.pdf");
        ASSERT_TRUE(PdfFixture::write(file, spec)) << c.name;
        PdfCoreComponent pdf;
        // The returned id is nonzero on success and is the first argument to GetAnalysisInfo.
        const int id = pdf.AnalyseFile(file, c.password);
        ASSERT_NE(id, 0) << c.name;
        for (const auto& [key, answer] : c.answers)
            EXPECT_EQ(pdf.GetAnalysisInfo(id, key), QString::number(answer)) << c.name << " key " << key;
        // Key 0 answers the analysed path. Key 99 is out of range, and id + 1 was never issued, so
        // both answer an empty string.
        EXPECT_EQ(pdf.GetAnalysisInfo(id, 0), file);
        EXPECT_EQ(pdf.GetAnalysisInfo(id, 99), QString());
        EXPECT_EQ(pdf.GetAnalysisInfo(id + 1, 23), QString());
    }
    PdfCoreComponent pdf;
    // A missing file gives id 0, and the error code tells why.
    EXPECT_EQ(pdf.AnalyseFile(dir.filePath("missing.pdf"), QString()), 0);
    EXPECT_EQ(pdf.LastErrorCode(), FileNotReadable);
}
