/*
 * Tests the formatting of PDF date strings and the mapping of the component's numeric analysis
 * answer to display text. The fake library supplies the answers and records the query.
 */
#include "pdf/binding/PdfInformationTexts.h"
#include "FakePdfLibrary.h"
#include "pdf/binding/PdfLibraryDispatch.h"

#include <gtest/gtest.h>

namespace {

struct DateCase
{
    const char* date;
    const char* shown;
};

TEST(FormatPdfDate, TakesThePartsByPosition)
{
    // Month, day, year, hour, minute and second are cut from fixed positions after a
    // case-insensitive "D:". Short strings leave the missing parts empty, and any other start
    // gives "Unknown date".
    const DateCase cases[] = {
        {"D:20120315093000+08'00'", "03 15 2012, 09:30:00"},
        {"d:20120315093000+08'00'", "03 15 2012, 09:30:00"},
        {"D:20120315093000Z", "03 15 2012, 09:30:00"},
        {"D:2012", "  2012, ::"},
        {"D:201203", "03  2012, ::"},
        {"D:", "  , ::"},
        {"", "Unknown date"},
        {"20120315093000", "Unknown date"},
        {" D:20120315093000", "Unknown date"},
        {"D 20120315", "Unknown date"},
        // No check of digits: the parts stand as they are, in lower case.
        {"D:ABCDEFGHIJKLMN", "ef gh abcd, ij:kl:mn"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(FormatPdfDate(QString::fromUtf8(c.date)), QString::fromUtf8(c.shown));
    }
}

struct AnswerCase
{
    const char* answer;
    const char* text;
};

TEST(GetAnalysisText, MapsTheNumericAnswer)
{
    FakePdfLibrary::install();
    // Parsing skips leading spaces and a plus sign and stops at the first non-digit. Out-of-range,
    // negative, empty, non-numeric and overflowing answers all fall back to entry 0.
    const AnswerCase cases[] = {
        {"7", "40-bit RC4 (Acrobat 3.x, 4.x)"},
        {"0", "无"},
        {"1", "Adobe 标准安全"},
        {"12", "128-bit AES (Acrobat 7.x)"},
        {"  5", "不允许"},
        {"+3", "是"},
        {"8 bits", "128-bit RC4 (Acrobat 5.x)"},
        {"13", "无"},
        {"-1", "无"},
        {"", "无"},
        {"x7", "无"},
        {"99999999999999999999", "无"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.answer);
        FakePdfLibrary::world().files[QStringLiteral("analysis")].info = {{25, QString::fromUtf8(c.answer)}};
        CPdfLibraryDispatch pdf;
        EXPECT_EQ(GetAnalysisText(pdf, 4, 5), QString::fromUtf8(c.text));
        ASSERT_FALSE(FakePdfLibrary::world().calls.isEmpty());
        const QVariantList asked = {4, 25};
        // The last logged call must carry analysis id 4 and key 25.
        EXPECT_EQ(FakePdfLibrary::world().calls.last().arguments, asked);
    }
    FakePdfLibrary::uninstall();
}

TEST(GetAnalysisText, WithoutTheComponentGivesTheFirstText)
{
    // With nothing registered, GetAnalysisText falls back to entry 0.
    FakePdfLibrary::uninstall();
    CPdfLibraryDispatch pdf;
    EXPECT_EQ(GetAnalysisText(pdf, 1, 3), QStringLiteral("无"));
}

TEST(AnalysisTexts, HasThirteenEntries)
{
    EXPECT_EQ(AnalysisTexts.size(), 13u);
    EXPECT_STREQ(AnalysisTexts[9], "未知");
}

} // namespace
