// ReadPdfProperties and WritePdfProperties against the real component's core, over files made
// by qpdf. The core is all they need.
#include "PdfFixtures.h"
#include "PdfMethodTable.h"
#include "Platform/pdf/PdfComponentRegistry.h"
#include "Platform/pdf/PdfCoreComponent.h"
#include "pdf/binding/PdfInformationTexts.h"
#include "pdf/binding/PdfLibraryDispatch.h"
#include "pdf/binding/PdfProperties.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own temporary directory and registers the core component, which is all the
// property functions need.
class PdfPropertiesComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterCorePdfComponent();
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Reads a file's whole contents, or an empty array when it cannot be opened; comparing before
    // and after a write therefore also holds for a file that does not exist.
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// UTF-16 fixtures carry Chinese texts and PdfDoc fixtures carry accented Latin ones. The four
// entries are always Title, Author, Subject and Keywords in that order, which the read test
// indexes by position.
PdfFixture sample(const QString& version, PdfFixture::Encoding encoding)
{
    PdfFixture fixture;
    fixture.version = version;
    fixture.encoding = encoding;
    if (encoding == PdfFixture::Encoding::Utf16) {
        fixture.info = {{"/Title", QStringLiteral("年度报告")},
                        {"/Author", QStringLiteral("张三")},
                        {"/Subject", QStringLiteral("财务")},
                        {"/Keywords", QStringLiteral("报告; 2012")}};
    } else {
        fixture.info = {{"/Title", QStringLiteral("Café")},
                        {"/Author", QStringLiteral("Zoë")},
                        {"/Subject", QStringLiteral("Notes")},
                        {"/Keywords", QStringLiteral("a; b")}};
    }
    return fixture;
}

struct ReadCase
{
    const char* name;
    PdfFixture fixture;
    int minor;
};

TEST_F(PdfPropertiesComponentTest, ReadsEncodingsAndVersions)
{
    // The expected minor version is the digit after "1." in the fixture's version: 1.7 gives 7,
    // 1.3 gives 3.
    const ReadCase cases[] = {
        {"utf16.pdf", sample(QStringLiteral("1.7"), PdfFixture::Encoding::Utf16), 7},
        {"pdfdoc.pdf", sample(QStringLiteral("1.4"), PdfFixture::Encoding::PdfDoc), 4},
        {"v13.pdf", sample(QStringLiteral("1.3"), PdfFixture::Encoding::PdfDoc), 3},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WritePdfFixture(path(c.name), c.fixture));
        PdfInfoRecord record;
        ASSERT_TRUE(ReadPdfProperties(path(c.name), record));
        EXPECT_EQ(record.MinorVersion, c.minor);
        EXPECT_EQ(record.Title, c.fixture.info[0].second);
        EXPECT_EQ(record.Author, c.fixture.info[1].second);
        EXPECT_EQ(record.Subject, c.fixture.info[2].second);
        EXPECT_EQ(record.Keywords, c.fixture.info[3].second);
        // The same read done through ReadPdfInformation answers 1 on success.
        EXPECT_EQ(ReadPdfInformation(path(c.name), record), 1);
    }
}

// A file encrypted with a user password, a text file and a missing path all fail to load through
// the core component.
TEST_F(PdfPropertiesComponentTest, FilesThatDoNotLoadReadEmptyAndAreNeverWritten)
{
    PdfFixture locked = sample(QStringLiteral("1.7"), PdfFixture::Encoding::Utf16);
    locked.encrypted = true;
    locked.userPassword = QStringLiteral("user");
    locked.ownerPassword = QStringLiteral("owner");
    ASSERT_TRUE(WritePdfFixture(path("locked.pdf"), locked));
    ASSERT_TRUE(
        WritePdfFixture(path("whole.pdf"), sample(QStringLiteral("1.7"), PdfFixture::Encoding::PdfDoc)));
    {
        QFile notPdf(path("text.pdf"));
        ASSERT_TRUE(notPdf.open(QIODevice::WriteOnly));
        notPdf.write("This is no PDF at all.\n");
    }

    PdfInfoRecord record;
    record.Title = QStringLiteral("new title");
    record.MinorVersion = 7;
    for (const char* name : {"locked.pdf", "text.pdf", "missing.pdf"}) {
        SCOPED_TRACE(name);
        const QByteArray before = bytes(path(name));
        PdfInfoRecord read;
        read.Title = QStringLiteral("stale");
        // Reading still reports success, but it clears the stale title and sets MinorVersion to 6.
        ASSERT_TRUE(ReadPdfProperties(path(name), read));
        EXPECT_TRUE(read.Title.isEmpty());
        EXPECT_TRUE(read.Author.isEmpty());
        EXPECT_EQ(read.MinorVersion, 6);

        // Writing fails and leaves the bytes as they were; the missing file is not created either.
        EXPECT_FALSE(WritePdfProperties(path(name), record));
        EXPECT_EQ(bytes(path(name)), before);
    }
    EXPECT_FALSE(QFile::exists(path("missing.pdf")));
}

struct WriteCase
{
    const char* name;
    const char* fileVersion;
    int recordMinor;
    const char* versionAfter;
};

// The version after a write is the higher of the file's and the record's: 1.7 with 4 stays 1.7,
// and 1.4 with 6 becomes 1.6.
TEST_F(PdfPropertiesComponentTest, WritesTheRecordAndNeverLowersTheVersion)
{
    const WriteCase cases[] = {
        {"title only on 1.7", "1.7", 7, "1.7"},
        {"record says 1.4", "1.7", 4, "1.7"},
        {"record raises 1.4 to 1.6", "1.4", 6, "1.6"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("write.pdf");
        // Removes the previous case's output before its fixture is written again.
        QFile::remove(file);
        ASSERT_TRUE(
            WritePdfFixture(file, sample(QString::fromLatin1(c.fileVersion), PdfFixture::Encoding::PdfDoc)));
        PdfInfoRecord record;
        // The record is read first so Author and Subject keep the file's values through the write.
        ASSERT_TRUE(ReadPdfProperties(file, record));
        record.Title = QStringLiteral("新的标题");
        record.Keywords = QStringLiteral("Ünïcode; ascii");
        record.MinorVersion = c.recordMinor;
        ASSERT_TRUE(WritePdfProperties(file, record));

        EXPECT_EQ(PdfFileVersion(file), QString::fromLatin1(c.versionAfter));
        EXPECT_EQ(PdfFileInfo(file, "/Title"), QStringLiteral("新的标题"));
        EXPECT_EQ(PdfFileInfo(file, "/Author"), QStringLiteral("Zoë"));
        PdfInfoRecord again;
        ASSERT_TRUE(ReadPdfProperties(file, again));
        EXPECT_EQ(again.Title, record.Title);
        EXPECT_EQ(again.Keywords, record.Keywords);
        EXPECT_EQ(again.Subject, QStringLiteral("Notes"));
    }
}

// With only an owner password the file loads without one, and after the write it is still
// encrypted and carries the new title.
TEST_F(PdfPropertiesComponentTest, WritingKeepsTheEncryption)
{
    // Opens without a password: only the owner's is set.
    PdfFixture fixture = sample(QStringLiteral("1.7"), PdfFixture::Encoding::Utf16);
    fixture.encrypted = true;
    fixture.ownerPassword = QStringLiteral("owner");
    const QString file = path("owner.pdf");
    ASSERT_TRUE(WritePdfFixture(file, fixture));
    PdfInfoRecord record;
    ASSERT_TRUE(ReadPdfProperties(file, record));
    EXPECT_EQ(record.Title, QStringLiteral("年度报告"));
    record.Title = QStringLiteral("修改后");
    ASSERT_TRUE(WritePdfProperties(file, record));
    EXPECT_TRUE(PdfFileIsEncrypted(file, QString()));
    EXPECT_EQ(PdfFileInfo(file, "/Title"), QStringLiteral("修改后"));
}

struct AnalysisCase
{
    int key;
    const char* plain;
    const char* encrypted;
};

TEST_F(PdfPropertiesComponentTest, AnalysisTextsOfTheCoresAnswers)
{
    PdfFixture locked = sample(QStringLiteral("1.7"), PdfFixture::Encoding::PdfDoc);
    locked.encrypted = true;
    locked.userPassword = QStringLiteral("user");
    locked.ownerPassword = QStringLiteral("owner");
    ASSERT_TRUE(
        WritePdfFixture(path("plain.pdf"), sample(QStringLiteral("1.4"), PdfFixture::Encoding::PdfDoc)));
    ASSERT_TRUE(WritePdfFixture(path("locked.pdf"), locked));

    const AnalysisCase cases[] = {
        {0, "无", "Adobe 标准安全"}, // security method
        {1, "不", "是"},             // opening needs a password
        {2, "无", "未知"},           // encryption: AES-256 has no text of its own
        {3, "允许", "允许"},         // printing, all allowed by the fixture
        {9, "允许", "允许"},         // document assembly
    };
    CPdfLibraryDispatch pdf;
    // AnalyseFile answers a nonzero handle for a plain file and for an encrypted one given the
    // right user password, and 0 for a wrong password.
    const int plain = pdf.AnalyseFile(path("plain.pdf"), QString());
    const int encrypted = pdf.AnalyseFile(path("locked.pdf"), QStringLiteral("user"));
    ASSERT_NE(plain, 0);
    ASSERT_NE(encrypted, 0);
    EXPECT_EQ(pdf.AnalyseFile(path("locked.pdf"), QStringLiteral("wrong")), 0);
    for (const AnalysisCase& c : cases) {
        SCOPED_TRACE(c.key);
        // GetAnalysisText turns a handle and key into the texts listed for that case.
        EXPECT_EQ(GetAnalysisText(pdf, plain, c.key), QString::fromUtf8(c.plain));
        EXPECT_EQ(GetAnalysisText(pdf, encrypted, c.key), QString::fromUtf8(c.encrypted));
    }
}

// Creates the core component through the registry and checks that each method marked inCore exists
// with exactly the listed signature.
TEST(PdfCoreComponentTable, HasEveryMethodTheBindingCallsOnTheCore)
{
    RegisterCorePdfComponent();
    const auto component = PdfComponentRegistry::Create(PdfComponentRegistry::kPdfLibraryProgId);
    ASSERT_NE(component, nullptr);
    for (const PdfMethodSignature& signature : kPdfMethodTable) {
        if (signature.inCore) {
            EXPECT_TRUE(HasPdfMethod(*component, signature)) << signature.name;
        }
    }
}

} // namespace
