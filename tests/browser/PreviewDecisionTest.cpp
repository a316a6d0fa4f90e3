/*
 * Checks the preview helpers against tables of cases. DecidePreview is run on files made in a
 * fresh temporary folder: text, a real PNG, an oversized sparse file, a directory, a FIFO or
 * nothing, each with the option on or off. DecodePreviewText is fed byte heads in several
 * encodings and must report the encoding, the text and the cjk flag. ReadTextForPreview must read
 * no more than kPreviewTextBytes from a device, and must fail on a path it cannot open.
 */
#include "browser/panes/PreviewDecision.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An ASSERT in a void helper only returns from the helper, so after a failed write the calling
// test carries on with whatever file exists.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct DecisionCase
{
    const char* name;  // created in the test's folder unless empty or "missing"
    const char* setup; // "text", "png", "big" (sparse, beyond the image limit), "dir", "fifo", "none"
    // Passed as the second argument of DecidePreview; in the table, false gives Keep whether or
    // not the file exists.
    bool option;
    PreviewKind expected;
};

class PreviewDecisionTable : public ::testing::TestWithParam<DecisionCase>
{};

TEST_P(PreviewDecisionTable, DecidesByTypeExistenceAndSize)
{
    const DecisionCase& c = GetParam();
    // Each case gets its own folder. The path is built even for "none", so that case sees a path
    // that does not exist.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    const QByteArray setup(c.setup);
    // A setup string that matches no branch, such as "none", creates nothing at the path.
    if (setup == "text") {
        WriteBytes(path, "hello");
    } else if (setup == "png") {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(path, "PNG"));
    } else if (setup == "big") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing the new, empty file extends it without writing data, so its size is one byte
        // over kPreviewImageBytesLimit while nothing is stored.
        ASSERT_TRUE(file.resize(kPreviewImageBytesLimit + 1));
    } else if (setup == "dir") {
        ASSERT_TRUE(QDir().mkpath(path));
    } else if (setup == "fifo") {
        // mkfifo takes the path in the local 8-bit file name encoding and returns 0 on success.
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // The case name is streamed into the failure message so a failing row can be identified.
    EXPECT_EQ(DecidePreview(path, c.option), c.expected) << c.name;
}

// The rows show that extensions match in any case (REPORT.PDF, Page.HTM) and that content is not
// checked for PDFs (report.pdf holds plain text). A name without an extension is Other, and a
// directory or FIFO is Other even with a .txt name.
INSTANTIATE_TEST_SUITE_P(
    Files, PreviewDecisionTable,
    ::testing::Values(DecisionCase{"report.pdf", "text", true, PreviewKind::Pdf},
                      DecisionCase{"REPORT.PDF", "text", true, PreviewKind::Pdf},
                      DecisionCase{"notes.txt", "text", true, PreviewKind::Text},
                      DecisionCase{"a.c", "text", true, PreviewKind::Text},
                      DecisionCase{"Page.HTM", "text", true, PreviewKind::Text},
                      DecisionCase{"setup.ini", "text", true, PreviewKind::Text},
                      DecisionCase{"photo.png", "png", true, PreviewKind::Image},
                      DecisionCase{"huge.png", "big", true, PreviewKind::Other},
                      // Only the start of a text is read, so size never matters for text.
                      DecisionCase{"huge.txt", "big", true, PreviewKind::Text},
                      DecisionCase{"archive.xyz", "text", true, PreviewKind::Other},
                      DecisionCase{"Makefile", "text", true, PreviewKind::Other},
                      DecisionCase{"folder.txt", "dir", true, PreviewKind::Other},
                      DecisionCase{"pipe.txt", "fifo", true, PreviewKind::Other},
                      DecisionCase{"gone.pdf", "none", true, PreviewKind::Missing},
                      DecisionCase{"notes.txt", "text", false, PreviewKind::Keep},
                      DecisionCase{"gone.pdf", "none", false, PreviewKind::Keep}));

// The file need not exist. Unlike gone.pdf, which gives Missing with the option on, this path
// gives Keep.
TEST(PreviewDecision, ShortPathsKeepThePane)
{
    EXPECT_EQ(DecidePreview(QStringLiteral("/a.c"), true), PreviewKind::Keep);
}

struct EncodingCase
{
    const char* label;
    QByteArray bytes;
    // Compared only when the case is not Binary, as is text.
    PreviewTextEncoding encoding;
    QString text;
    bool cjk;
};

class PreviewEncodingTable : public ::testing::TestWithParam<EncodingCase>
{};

TEST_P(PreviewEncodingTable, DecodesTheHead)
{
    const EncodingCase& c = GetParam();
    // The second argument is true here; the cut GB18030 test passes false.
    const PreviewText decoded = DecodePreviewText(c.bytes, true);
    EXPECT_EQ(decoded.encoding, c.encoding) << c.label;
    EXPECT_EQ(decoded.cjk, c.cjk) << c.label;
    // For binary heads only the encoding and the cjk flag are checked; the decoded text is
    // ignored.
    if (c.encoding != PreviewTextEncoding::Binary) {
        EXPECT_EQ(decoded.text, c.text) << c.label;
    }
}

const QString kChinese = QStringLiteral("中文预览");

// Emits each UTF-16 code unit as two bytes in the chosen order, with no BOM. For example, 'A'
// (0x0041) gives 00 41 big-endian and 41 00 little-endian.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (QChar ch : text) {
        const char16_t unit = ch.unicode();
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// The ASCII row reports cjk false, while the UTF-8 BOM row with only "abc" reports true. Empty
// input counts as Ascii with empty text, and UTF-16LE without a BOM must be recognised from "int
// main()" alone.
INSTANTIATE_TEST_SUITE_P(
    Heads, PreviewEncodingTable,
    ::testing::Values(EncodingCase{"ascii", QByteArray("plain text\r\n"), PreviewTextEncoding::Ascii,
                                   QStringLiteral("plain text\r\n"), false},
                      EncodingCase{"empty", QByteArray(""), PreviewTextEncoding::Ascii, QString(), false},
                      EncodingCase{"utf8", kChinese.toUtf8(), PreviewTextEncoding::Utf8, kChinese, true},
                      EncodingCase{"utf8 bom", "\xEF\xBB\xBF" + QByteArray("abc"),
                                   PreviewTextEncoding::Utf8Bom, QStringLiteral("abc"), true},
                      EncodingCase{"utf16le bom", "\xFF\xFE" + Utf16(kChinese + "A", false),
                                   PreviewTextEncoding::Utf16LE, kChinese + "A", true},
                      EncodingCase{"utf16be bom", "\xFE\xFF" + Utf16(kChinese + "A", true),
                                   PreviewTextEncoding::Utf16BE, kChinese + "A", true},
                      EncodingCase{"utf16le without bom", Utf16(QStringLiteral("int main()"), false),
                                   PreviewTextEncoding::Utf16LE, QStringLiteral("int main()"), true},
                      // 中文 in CP936 / GB18030.
                      EncodingCase{"gb18030", QByteArray("\xD6\xD0\xCE\xC4 ok"), PreviewTextEncoding::Gb18030,
                                   QStringLiteral("中文 ok"), true},
                      EncodingCase{"binary",
                                   QByteArray("\x7F"
                                              "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0",
                                              20),
                                   PreviewTextEncoding::Binary, QString(), false}));

// A buffer that counts what is read from it.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // Bytes handed out by readData so far. Only positive returns are added, so an error return of
    // -1 never lowers the count.
    qint64 bytesRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // QBuffer does the copying; the override only adds up the bytes. Reads that fill
        // QIODevice's own buffer also pass through here, so read-ahead is counted too.
        const qint64 n = QBuffer::readData(data, maxSize);
        if (n > 0)
            bytesRead += n;
        return n;
    }
};

TEST(PreviewText, OnlyTheStartOfALargeFileIsRead)
{
    // "中" is three bytes in UTF-8, so the limit cuts a character in two.
    QByteArray content = QString(QStringLiteral("中")).repeated(2'000'000).toUtf8();
    // The limit must not be a multiple of 3, so the head ends partway through a character. If the
    // limit were 10, the head would hold three whole characters and one stray byte, and 10 / 3 = 3
    // characters are expected.
    ASSERT_NE(kPreviewTextBytes % 3, 0);
    CountingBuffer device(&content);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    PreviewText text;
    ASSERT_TRUE(ReadTextForPreview(device, text));
    // At most the limit may be drawn from the 6,000,000-byte buffer.
    EXPECT_LE(device.bytesRead, kPreviewTextBytes);
    EXPECT_EQ(text.encoding, PreviewTextEncoding::Utf8);
    EXPECT_EQ(text.text, QString(QStringLiteral("中")).repeated(int(kPreviewTextBytes / 3)));
}

TEST(PreviewText, ACutGb18030CharacterIsDropped)
{
    // Two whole two-byte characters followed by one byte that starts a character the data never
    // finishes; only the two whole ones may be decoded.
    const QByteArray gb("\xD6\xD0\xCE\xC4\xD6");
    EXPECT_EQ(DecodePreviewText(gb, false).text, QStringLiteral("中文"));
}

TEST(PreviewText, AFileThatCannotBeOpenedFails)
{
    PreviewText text;
    // The parent folder does not exist, so opening fails and the path overload returns false.
    EXPECT_FALSE(ReadTextForPreview(QStringLiteral("/nonexistent/notes.txt"), text));
}

} // namespace
