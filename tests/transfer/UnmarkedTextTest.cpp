#include "transfer/UnmarkedText.h"
#include "transfer/TagListFile.h"
#include "transfer/ZipExtractor.h"

#include <gtest/gtest.h>

namespace {

// Who wrote the bytes of a name that does not say its encoding.
enum class Writer
{
    Program, // the program's own tag list
    Linux,   // UTF-8 without a mark or flag
    Windows, // CP936
    Notepad, // UTF-8 after a byte-order mark
};

QByteArray Written(const QString& text, Writer writer)
{
    switch (writer) {
    case Writer::Program:
        return EncodeTagList({text});
    case Writer::Linux:
        return text.toUtf8();
    case Writer::Windows:
        return ConvertEncoding("CP936", "UTF-8", text.toUtf8());
    case Writer::Notepad:
        return "\xEF\xBB\xBF" + text.toUtf8();
    }
    return {};
}

struct NameCase
{
    const char* name;
    const char* text; // UTF-8 source text
};

class UnmarkedNames : public testing::TestWithParam<NameCase>
{};

// GBK bytes of many Chinese names are valid UTF-8 as well (图片 reads as "ͼƬ"): the name comes
// back right from every writer, as a tag list line and as a zip entry name without the flag.
TEST_P(UnmarkedNames, ComeBackFromEveryWriter)
{
    const QString text = QString::fromUtf8(GetParam().text);
    for (Writer writer : {Writer::Program, Writer::Linux, Writer::Windows, Writer::Notepad}) {
        const QByteArray bytes = Written(text, writer);
        ASSERT_FALSE(bytes.isNull());
        SCOPED_TRACE(testing::Message()
                     << "writer " << int(writer) << ", bytes " << bytes.toHex().constData());
        EXPECT_EQ(DecodeUnmarkedText(bytes), text);
        QStringList names;
        QString error;
        EXPECT_TRUE(DecodeTagList(bytes, names, error)) << error.toStdString();
        EXPECT_EQ(names, QStringList{text});
        if (writer == Writer::Linux || writer == Writer::Windows) {
            EXPECT_EQ(DecodeArchiveEntryName(bytes, false), text);
        }
    }
    EXPECT_EQ(DecodeArchiveEntryName(text.toUtf8(), true), text);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnmarkedNames,
    testing::Values(NameCase{"Picture", "图片"}, NameCase{"Study", "学习"}, NameCase{"Value", "值"},
                    NameCase{"Pdf", "PDF"}, NameCase{"Cafe", "café"}, NameCase{"Resume", "résumé"},
                    NameCase{"Over", "über.txt"}, NameCase{"MixedAscii", "图片 scan_01.txt"},
                    NameCase{"MixedPdf", "报告2024 值PDF.pdf"}, NameCase{"MixedStudy", "学习-notes.txt"},
                    NameCase{"Document", "文档.txt"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// The program's export of several tags reads back as those tags.
TEST(UnmarkedText, ProgramsTagListReadsBack)
{
    const QStringList tags{QStringLiteral("图片"), QStringLiteral("学习"), QStringLiteral("值"),
                           QStringLiteral("PDF"), QStringLiteral("café")};
    QStringList names;
    QString error;
    ASSERT_TRUE(DecodeTagList(EncodeTagList(tags), names, error)) << error.toStdString();
    EXPECT_EQ(names, tags);
}

} // namespace
