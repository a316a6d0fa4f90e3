/*
 * Tests the tag list file: EncodeTagList and DecodeTagList on byte arrays, and ReadTagListFile and
 * WriteTagListFile on disk. Decoded wraps decoding and fails the test on any error, so each table
 * only lists bytes and names. Encoding cases are checked in both directions, since what is written
 * must read back. Decoding cases cover byte order marks, other encodings and every kind of line
 * break; refused cases check that a refusal clears the list and that the error names the offending
 * line or encoding. The file tests cover pipes, folders, oversized, malformed and missing files.
 */
#include "transfer/TagListFile.h"

#include "DialogTestSupport.h"

#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Returns whatever names were decoded even on failure, after the EXPECT has already marked the
// test as failed.
QStringList Decoded(const QByteArray& bytes)
{
    QStringList names;
    QString error;
    EXPECT_TRUE(DecodeTagList(bytes, names, error)) << error.toStdString();
    return names;
}

struct EncodeCase
{
    // Becomes the suffix of each instance's test name through the naming lambda of the
    // instantiation.
    const char* name;
    QStringList names;
    QByteArray bytes;
};

class TagListEncoding : public testing::TestWithParam<EncodeCase>
{};

// The bytes on disk: CP936 (GBK) for its own characters, CR LF between names and none after the last.
TEST_P(TagListEncoding, WritesTheseBytes)
{
    // Encoding must give exactly these bytes, and decoding those bytes must give back the same
    // names.
    EXPECT_EQ(EncodeTagList(GetParam().names), GetParam().bytes);
    EXPECT_EQ(Decoded(GetParam().bytes), GetParam().names);
}

// The empty list encodes to no bytes at all, and two names show the separator is put between names
// and not after the last one.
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

struct DecodeCase
{
    const char* name;
    QByteArray bytes;
    QStringList names;
};

class TagListDecoding : public testing::TestWithParam<DecodeCase>
{};

// Decoding only: these inputs carry byte order marks, LF or lone CR breaks and trailing breaks
// that EncodeTagList never writes, so they cannot round-trip.
TEST_P(TagListDecoding, ReadsTheseNames)
{
    EXPECT_EQ(Decoded(GetParam().bytes), GetParam().names);
}

// Lines that are empty or only whitespace are dropped, but a kept name keeps its own leading tab
// and trailing space. LF, CR and CR LF all end a line, and a break at the very end adds no empty
// name.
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
        DecodeCase{"UnixBreaks", QByteArray("ab\nabc"), {QStringLiteral("ab"), QStringLiteral("abc")}},
        DecodeCase{"CrOnlyBreaks",
                   QByteArray("ab\rcd\r\ref"),
                   {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")}},
        DecodeCase{"MixedBreaks",
                   QByteArray("a\r\nb\nc\rd"),
                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        // Notepad's "Unicode" and "Unicode big endian": 标签, CR LF, x.
        DecodeCase{"Utf16LittleEndian",
                   QByteArray("\xFF\xFE\x07\x68\x7E\x7B\r\0\n\0x\0", 12),
                   {QStringLiteral("标签"), QStringLiteral("x")}},
        DecodeCase{"Utf16BigEndian",
                   QByteArray("\xFE\xFF\x68\x07\x7B\x7E\0\r\0\n\0x", 12),
                   {QStringLiteral("标签"), QStringLiteral("x")}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

struct RefusedCase
{
    const char* name;
    QByteArray bytes;
    // Matched as a substring, so the rest of the message may change without breaking the test.
    const char* says; // a part of the error
};

class TagListRefused : public testing::TestWithParam<RefusedCase>
{};

TEST_P(TagListRefused, SaysWhy)
{
    // Starts non-empty to show that a refused decode clears the list rather than leaving the old
    // contents.
    QStringList names{QStringLiteral("old")};
    QString error;
    EXPECT_FALSE(DecodeTagList(GetParam().bytes, names, error));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().says))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagListRefused,
    testing::Values(RefusedCase{"Nul", QByteArray("a\r\nb\0c\r\n", 8), "第 2 行"},
                    RefusedCase{"Escape", QByteArray("a\n\nx\x1B[31m"), "第 3 行"},
                    RefusedCase{"CrBreaksCount", QByteArray("a\rb\rc\x7F"), "第 3 行"},
                    // UTF-16 read as bytes would have given names full of NULs.
                    RefusedCase{"Utf16Nul",
                                QByteArray("\xFF\xFE"
                                           "a\0\0\0",
                                           6),
                                "第 1 行"},
                    RefusedCase{"Utf16OddLength",
                                QByteArray("\xFF\xFE"
                                           "a\0b",
                                           5),
                                "UTF-16"},
                    RefusedCase{"Utf16LoneSurrogate", QByteArray("\xFF\xFE\x00\xD8", 4), "UTF-16"},
                    // One name of ten million characters.
                    RefusedCase{"LongLine", QByteArray("a\r\n") + QByteArray(10'000'000, 'x'),
                                "第 2 行的标签名称过长"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Only a regular file of a bounded size is read: a pipe would block, a huge file fill the memory.
TEST(TagListFile, ReadsRegularFilesUpToTheBound)
{
    QTemporaryDir dir;
    QStringList names;
    QString error;
    const QString pipe = dir.filePath(QStringLiteral("pipe.csv"));
    // The FIFO is created inside the temporary folder so it is removed with it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(ReadTagListFile(pipe, names, error)); // returns at once instead of waiting for a writer
    EXPECT_TRUE(error.contains(pipe));
    EXPECT_FALSE(ReadTagListFile(dir.path(), names, error));

    const QString large = dir.filePath(QStringLiteral("large.csv"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Exactly one byte over kMaxTagListBytes, the smallest size that has to be refused.
        ASSERT_TRUE(file.resize(kMaxTagListBytes + 1)); // sparse: no disk needed
    }
    error.clear();
    EXPECT_FALSE(ReadTagListFile(large, names, error));
    EXPECT_TRUE(error.contains(QStringLiteral("过大"))) << error.toStdString();

    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a\r\nb\x01\r\n");
    }
    EXPECT_FALSE(ReadTagListFile(bad, names, error));
    EXPECT_TRUE(error.contains(bad) && error.contains(QStringLiteral("第 2 行"))) << error.toStdString();
}

TEST(TagListFile, FailuresAreReportedAndLeaveTheFile)
{
    QTemporaryDir dir;
    QStringList names;
    QString error;
    // A missing file fails with some message; its wording is not checked.
    EXPECT_FALSE(ReadTagListFile(dir.filePath(QStringLiteral("missing.csv")), names, error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // Writing into a folder that does not exist must fail and say why.
    EXPECT_FALSE(
        WriteTagListFile(dir.filePath(QStringLiteral("no/such/folder.csv")), {QStringLiteral("a")}, error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = dir.filePath(QStringLiteral("t.csv"));
    ASSERT_TRUE(WriteTagListFile(path, {QStringLiteral("一"), QStringLiteral("二")}, error));
    // The bytes on disk follow the same rule as EncodeTagList, with CR LF only between the two
    // names, and reading the file back gives the same two names.
    EXPECT_EQ(OrganiseTest::readFile(path), QByteArray("\xD2\xBB\r\n\xB6\xFE"));
    ASSERT_TRUE(ReadTagListFile(path, names, error));
    EXPECT_EQ(names, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
}

} // namespace
