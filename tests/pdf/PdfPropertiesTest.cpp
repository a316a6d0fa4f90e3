/*
 * Tests ReadPdfProperties, ReadPdfInformation and WritePdfProperties against FakePdfLibrary. The
 * fake keys each file's information entries by number: 0 holds the version text, 1 the author, 2
 * the title, 3 the subject and 4 the keywords. Reading fills a PdfInfoRecord and derives
 * MinorVersion from the version text. Writing loads the file, stores the texts and a version no
 * lower than the file's, then saves it to the same path. A file that fails to load reads as an
 * empty record and is never saved; without the component both calls fail.
 */
#include "pdf/binding/PdfProperties.h"
#include "FakePdfLibrary.h"

#include <gtest/gtest.h>

namespace {

const QString kPath = QStringLiteral("/docs/a.pdf");

class PdfPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override { FakePdfLibrary::install(); }
    void TearDown() override { FakePdfLibrary::uninstall(); }

    // Assigns the whole entry map for kPath, so each loop case replaces the previous case's texts
    // and version.
    static void addFile(const QString& version)
    {
        FakePdfLibrary::world().files[kPath].info = {{0, version},
                                                     {1, QStringLiteral("作者")},
                                                     {2, QStringLiteral("标题")},
                                                     {3, QStringLiteral("Subject")},
                                                     {4, QStringLiteral("k1; k2")}};
    }
    // Every field holds a non-empty or nonzero value, so a test can see which ones a read
    // overwrites or clears.
    static PdfInfoRecord filledRecord()
    {
        PdfInfoRecord record;
        record.Title = QStringLiteral("old title");
        record.Author = QStringLiteral("old author");
        record.Subject = QStringLiteral("old subject");
        record.Keywords = QStringLiteral("old keywords");
        record.FastWebView = 1;
        record.MinorVersion = 3;
        return record;
    }
};

struct VersionCase
{
    const char* text;
    int minor;
};

TEST_F(PdfPropertiesTest, ReadsTextsAndMinorVersion)
{
    // Worked readings: "1.5.1" gives 5, "2" gives 2, while "2.0", "1.x" and "" give 0.
    const VersionCase cases[] = {{"1.7", 7}, {"1.4", 4}, {"2", 2},    {"", 0},
                                 {"2.0", 0}, {"1.x", 0}, {"1.5.1", 5}};
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        addFile(QString::fromUtf8(c.text));
        PdfInfoRecord record = filledRecord();
        record.Path = kPath;
        ASSERT_TRUE(ReadPdfProperties(kPath, record));
        EXPECT_EQ(record.MinorVersion, c.minor);
        EXPECT_EQ(record.Title, QStringLiteral("标题"));
        EXPECT_EQ(record.Author, QStringLiteral("作者"));
        EXPECT_EQ(record.Subject, QStringLiteral("Subject"));
        EXPECT_EQ(record.Keywords, QStringLiteral("k1; k2"));
        // Reading resets FastWebView to 0 but leaves Path as the caller set it.
        EXPECT_EQ(record.FastWebView, 0);
        EXPECT_EQ(record.Path, kPath);
    }
}

TEST_F(PdfPropertiesTest, FileThatDoesNotLoadReadsEmpty)
{
    PdfInfoRecord record = filledRecord();
    // Reads as success even though the file is missing, with every field empty except
    // MinorVersion, which is 6.
    EXPECT_TRUE(ReadPdfProperties(QStringLiteral("/docs/missing.pdf"), record));
    PdfInfoRecord expected;
    expected.MinorVersion = 6;
    EXPECT_EQ(record, expected);
    // The failed load is followed by LastErrorCode, and no information is asked for.
    EXPECT_TRUE(FakePdfLibrary::callNames().contains(QStringLiteral("LastErrorCode")));
    EXPECT_FALSE(FakePdfLibrary::callNames().contains(QStringLiteral("GetInformation")));
}

TEST_F(PdfPropertiesTest, ReadWithoutComponentFails)
{
    FakePdfLibrary::uninstall();
    addFile(QStringLiteral("1.7"));
    PdfInfoRecord record = filledRecord();
    // Without a component the read fails, yet it still clears the record and sets MinorVersion to
    // 6.
    EXPECT_FALSE(ReadPdfProperties(kPath, record));
    EXPECT_TRUE(record.Title.isEmpty());
    EXPECT_EQ(record.MinorVersion, 6);
    EXPECT_EQ(ReadPdfInformation(kPath, record), 0);
    FakePdfLibrary::install();
    addFile(QStringLiteral("1.7"));
    // Once the component is back, the same file reads, and "1.7" gives MinorVersion 7.
    EXPECT_EQ(ReadPdfInformation(kPath, record), 1);
    EXPECT_EQ(record.MinorVersion, 7);
}

struct WriteCase
{
    const char* fileVersion;
    int recordMinor;
    const char* savedVersion;
};

TEST_F(PdfPropertiesTest, WritesTextsAndNeverLowersTheVersion)
{
    const WriteCase cases[] = {
        {"1.7", 4, "1.7"}, {"1.7", 7, "1.7"}, {"1.4", 6, "1.6"}, {"2.0", 7, "2.0"}, {"", 5, "1.5"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.fileVersion);
        addFile(QString::fromUtf8(c.fileVersion));
        PdfInfoRecord record = filledRecord();
        record.MinorVersion = c.recordMinor;
        ASSERT_TRUE(WritePdfProperties(kPath, record));
        const auto& saved = FakePdfLibrary::world().files.value(kPath).info;
        EXPECT_EQ(saved.value(0), QString::fromUtf8(c.savedVersion));
        EXPECT_EQ(saved.value(1), record.Author);
        EXPECT_EQ(saved.value(2), record.Title);
        EXPECT_EQ(saved.value(3), record.Subject);
        EXPECT_EQ(saved.value(4), record.Keywords);
        // The write ends with SaveToFile given only the path the file was loaded from.
        EXPECT_EQ(FakePdfLibrary::world().calls.last().method, QStringLiteral("SaveToFile"));
        EXPECT_EQ(FakePdfLibrary::world().calls.last().arguments, QVariantList{kPath});
    }
}

TEST_F(PdfPropertiesTest, FileThatDoesNotLoadIsNeverWritten)
{
    EXPECT_FALSE(WritePdfProperties(QStringLiteral("/docs/missing.pdf"), filledRecord()));
    // LoadFromFile is the only call made, and no file entry appears in the fake.
    EXPECT_EQ(FakePdfLibrary::callNames(), QStringList{QStringLiteral("LoadFromFile")});
    EXPECT_TRUE(FakePdfLibrary::world().files.isEmpty());
}

TEST_F(PdfPropertiesTest, FailedSaveReportsFailure)
{
    addFile(QStringLiteral("1.4"));
    // The save fails, so the write reports failure and the stored title stays the old one.
    FakePdfLibrary::world().saveFails = true;
    EXPECT_FALSE(WritePdfProperties(kPath, filledRecord()));
    EXPECT_EQ(FakePdfLibrary::world().files.value(kPath).info.value(2), QStringLiteral("标题"));
}

TEST_F(PdfPropertiesTest, WriteWithoutComponentFails)
{
    FakePdfLibrary::uninstall();
    EXPECT_FALSE(WritePdfProperties(kPath, filledRecord()));
}

} // namespace
