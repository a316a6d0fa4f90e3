/*
 * Checks the tag-list codec and its file wrappers. EncodeTagList and DecodeTagList must turn name
 * lists into bytes and back, DecodeTagList also reads UTF-8 with or without a BOM, GBK and LF-only
 * breaks, and ReadTagListFile and WriteTagListFile report failure by returning false with an error
 * text.
 */
#include "TagListFile.h"

#include "DialogTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each case must hold both ways: the names encode to these bytes, and the bytes decode to the same
// names.
struct EncodeCase
{
    const char* name;
    QStringList names;
    QByteArray bytes;
};

class TagListEncoding : public testing::TestWithParam<EncodeCase>
{};

// The bytes on disk: CP936 (GBK) for its own characters, CR LF between names and none after the last.
TEST_P(TagListEncoding, WritesTheseBytes)
{
    // Decoding the encoded bytes gives the names back, so the empty list and the empty array also
    // match.
    EXPECT_EQ(EncodeTagList(GetParam().names), GetParam().bytes);
    EXPECT_EQ(DecodeTagList(GetParam().bytes), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagListEncoding,
    testing::Values(
        EncodeCase{"Empty", {}, QByteArray("")},
        EncodeCase{"TwoNames", {QStringLiteral("a"), QStringLiteral("b")}, QByteArray("a\r\nb")},
        EncodeCase{"Chinese",
                   {QStringLiteral("标签"), QStringLiteral("a b")},
                   QByteArray("\xB1\xEA\xC7\xA9\r\na b")},
        // Outside CP936: kept as its GB18030 four-byte sequence instead of being lost.
        EncodeCase{"OutsideCp936", {QString::fromUtf8("\xF0\x9F\x98\x80")}, QByteArray("\x94\x39\xFC\x36")}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// Decode-only cases: input that EncodeTagList does not produce, such as UTF-8, a BOM or a trailing
// break.
struct DecodeCase
{
    const char* name;
    QByteArray bytes;
    QStringList names;
};

class TagListDecoding : public testing::TestWithParam<DecodeCase>
{};

TEST_P(TagListDecoding, ReadsTheseNames)
{
    EXPECT_EQ(DecodeTagList(GetParam().bytes), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagListDecoding,
    testing::Values(
        DecodeCase{"Utf8WithBom",
                   QByteArray("\xEF\xBB\xBF\xE6\xA0\x87\xE7\xAD\xBE\r\nx"),
                   {QStringLiteral("标签"), QStringLiteral("x")}},
        DecodeCase{"ValidUtf8", QByteArray("\xE6\xA0\x87\xE7\xAD\xBE\n"), {QStringLiteral("标签")}},
        DecodeCase{"Gbk", QByteArray("\xB1\xEA\xC7\xA9"), {QStringLiteral("标签")}},
        DecodeCase{"BlankLinesSkipped",
                   QByteArray("x\r\n\r\n   \r\n\ty \r\n"),
                   {QStringLiteral("x"), QStringLiteral("\ty ")}},
        DecodeCase{"UnixBreaks", QByteArray("ab\nabc"), {QStringLiteral("ab"), QStringLiteral("abc")}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Reading a missing file and writing into a missing folder both return false and set the error
// text; after that a real write and read carry two Han names through a file.
TEST(TagListFile, FailuresAreReportedAndLeaveTheFile)
{
    QTemporaryDir dir;
    QStringList names;
    QString error;
    EXPECT_FALSE(ReadTagListFile(dir.filePath(QStringLiteral("missing.csv")), names, error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so the write failure's text is checked on its own.
    error.clear();
    EXPECT_FALSE(
        WriteTagListFile(dir.filePath(QStringLiteral("no/such/folder.csv")), {QStringLiteral("a")}, error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = dir.filePath(QStringLiteral("t.csv"));
    ASSERT_TRUE(WriteTagListFile(path, {QStringLiteral("一"), QStringLiteral("二")}, error));
    EXPECT_EQ(OrganiseTest::readFile(path), QByteArray("\xD2\xBB\r\n\xB6\xFE"));
    ASSERT_TRUE(ReadTagListFile(path, names, error));
    EXPECT_EQ(names, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
}

} // namespace
