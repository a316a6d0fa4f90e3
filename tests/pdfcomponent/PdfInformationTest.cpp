/*
 * Tests document information in PdfCoreComponent: the fixed keys of GetInformation and
 * SetInformation, custom Info keys, saving over the loaded file, encryption and linearization kept
 * across a save, and the error codes of failed loads and saves. The fixture gives each test its
 * own QTemporaryDir. described() builds a three-page 1.7 file whose Info mixes UTF-16BE and
 * single-byte strings and adds two non-standard keys. Most tests load, change and save with one
 * component, then read the file with a second one, so the check sees only what reached the disk.
 */
#include "PdfFixture.h"
#include "Platform/pdf/PdfCodes.h"
#include "Platform/pdf/PdfCoreComponent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PdfInformation : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // EXPECT is used because gtest's ASSERT cannot appear in a function that returns a value.
    // After a failed write the path is still returned, and the later load fails.
    QString make(const QString& name, const PdfFixture::Spec& spec)
    {
        const QString p = path(name);
        EXPECT_TRUE(PdfFixture::write(p, spec));
        return p;
    }
    QTemporaryDir dir;
};

PdfFixture::Spec described()
{
    PdfFixture::Spec spec;
    spec.version = "1.7";
    spec.pages.resize(3);
    // Company and Department are not standard Info keys, so they appear only among the custom
    // keys.
    spec.info = {
        {"/Title", PdfFixture::utf16be(QStringLiteral("沛澜文档标题"))},
        {"/Author", "Ren\xE9 M\xFCller"}, // PDFDocEncoding
        {"/Subject", "Subject text"},
        {"/Keywords", PdfFixture::utf16be(QStringLiteral("关键字; pdf"))},
        {"/Creator", "Writer"},
        {"/Producer", "qpdf"},
        {"/CreationDate", "D:20120315093000+08'00'"},
        {"/ModDate", "D:20130101000000Z"},
        {"/Company", "Pellam"},
        {"/Department", PdfFixture::utf16be(QStringLiteral("研发部"))},
    };
    return spec;
}

} // namespace

TEST_F(PdfInformation, ReadsEveryKeyInBothEncodings)
{
    const QString file = make("info.pdf", described());
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    EXPECT_EQ(pdf.LastErrorCode(), 0);
    // Key 0 is the header version, and keys 1 to 8 follow the order of these cases: Author comes
    // before Title. Both kinds of text decode to the same QString, and the dates come back as the
    // raw strings.
    const struct
    {
        int key;
        QString expected;
    } cases[] = {
        {0, "1.7"},          {1, QStringLiteral("René Müller")}, {2, QStringLiteral("沛澜文档标题")},
        {3, "Subject text"}, {4, QStringLiteral("关键字; pdf")}, {5, "Writer"},
        {6, "qpdf"},         {7, "D:20120315093000+08'00'"},     {8, "D:20130101000000Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pdf.GetInformation(c.key), c.expected) << c.key;
    // Key 9 is past the range. It answers empty and sets InvalidArgument, while LastErrorCode was
    // 0 after the load.
    EXPECT_EQ(pdf.GetInformation(9), QString());
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::InvalidArgument);
    EXPECT_EQ(pdf.PageCount(), 3);
    EXPECT_EQ(pdf.Linearized(), 0);
    EXPECT_EQ(pdf.GetDocumentFileName(), file);
}

TEST_F(PdfInformation, WrittenInformationSurvivesASaveOverTheFileAndKeepsTheVersion)
{
    const QString file = make("info.pdf", described());
    // This sets an explicit mode so the check at the end can tell whether the saved file kept it.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                QFile::WriteUser));
    const QFile::Permissions permissions = QFile::permissions(file);
    {
        PdfCoreComponent pdf;
        ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
        // What the properties dialog writes: "1.4" from its version box, then the texts.
        EXPECT_EQ(pdf.SetInformation(0, "1.4"), 1);
        EXPECT_EQ(pdf.SetInformation(1, QStringLiteral("作者")), 1);
        EXPECT_EQ(pdf.SetInformation(2, QStringLiteral("Title é")), 1);
        EXPECT_EQ(pdf.SetInformation(3, QString()), 1);
        // 1.9 is refused with 0, and the earlier 1.4 stays the requested value.
        EXPECT_EQ(pdf.SetInformation(0, "1.9"), 0);
        // This saves over the very file the component loaded from.
        EXPECT_EQ(pdf.SaveToFile(file), 1);
        EXPECT_EQ(pdf.GetInformation(2), QStringLiteral("Title é")); // still loaded
    }
    PdfCoreComponent reread;
    ASSERT_EQ(reread.LoadFromFile(file, QString()), 1);
    // The file reads back 1.7 although 1.4 was set, because a lower version is never written.
    EXPECT_EQ(reread.GetInformation(0), "1.7");
    EXPECT_EQ(reread.GetInformation(1), QStringLiteral("作者"));
    EXPECT_EQ(reread.GetInformation(2), QStringLiteral("Title é"));
    // Subject was set to an empty string and comes back empty.
    EXPECT_EQ(reread.GetInformation(3), QString());
    // Keywords was not touched, so it survives the save unchanged.
    EXPECT_EQ(reread.GetInformation(4), QStringLiteral("关键字; pdf"));
    EXPECT_EQ(reread.PageCount(), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"info.pdf"}); // no temporary left
    EXPECT_EQ(QFile::permissions(file), permissions); // the saved file keeps its mode
}

TEST_F(PdfInformation, VersionIsRaisedOnRequestButNeverLowered)
{
    PdfFixture::Spec spec;
    spec.version = "1.4";
    const QString file = make("v.pdf", spec);
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    EXPECT_EQ(pdf.SetInformation(0, "1.6"), 1);
    // Setting 1.5 after 1.6 answers 1 but is ignored: the version only rises.
    EXPECT_EQ(pdf.SetInformation(0, "1.5"), 1);
    EXPECT_EQ(pdf.GetInformation(0), "1.6");
    ASSERT_EQ(pdf.SaveToFile(path("out.pdf")), 1);
    PdfCoreComponent reread;
    ASSERT_EQ(reread.LoadFromFile(path("out.pdf"), QString()), 1);
    EXPECT_EQ(reread.GetInformation(0), "1.6");
    // The raised version is written into the file header itself, not only into the catalog.
    EXPECT_TRUE(PdfFixture::readAll(path("out.pdf")).startsWith("%PDF-1.6"));
}

TEST_F(PdfInformation, CustomKeysAreListedReadWrittenAndDeleted)
{
    const QString file = make("info.pdf", described());
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    // Mode 1 lists only the custom keys, each quoted without its slash and separated by commas.
    // Mode 0 also lists the standard ones.
    EXPECT_EQ(pdf.GetCustomKeys(1), QStringLiteral("\"Company\",\"Department\""));
    EXPECT_TRUE(pdf.GetCustomKeys(0).contains("\"Title\""));
    EXPECT_EQ(pdf.GetCustomInformation("Department"), QStringLiteral("研发部"));

    EXPECT_EQ(pdf.SetCustomInformation(QStringLiteral("项目"), QStringLiteral("文档库")), 1);
    // An empty value deletes an existing key and answers 1. With no such key, as on the next line,
    // nothing is deleted and it answers 0.
    EXPECT_EQ(pdf.SetCustomInformation("Company", QString()), 1);
    EXPECT_EQ(pdf.SetCustomInformation("Missing", QString()), 0); // nothing to delete
    EXPECT_EQ(pdf.SetCustomInformation("Title", "x"), 0);         // a standard key
    // An empty key name is refused.
    EXPECT_EQ(pdf.SetCustomInformation(QString(), "x"), 0);
    ASSERT_EQ(pdf.SaveToFile(file), 1);

    PdfCoreComponent reread;
    ASSERT_EQ(reread.LoadFromFile(file, QString()), 1);
    EXPECT_EQ(reread.GetCustomKeys(1), QStringLiteral("\"Department\",\"项目\""));
    EXPECT_EQ(reread.GetCustomInformation(QStringLiteral("项目")), QStringLiteral("文档库"));
    EXPECT_EQ(reread.GetCustomInformation("Company"), QString());
}

TEST_F(PdfInformation, EncryptedFilesLoadWithEitherPasswordAndStayEncryptedWhenSaved)
{
    for (auto encryption :
         {PdfFixture::Encryption::Rc4_40, PdfFixture::Encryption::Aes128, PdfFixture::Encryption::Aes256}) {
        PdfFixture::Spec spec = described();
        spec.encryption = encryption;
        spec.userPassword = "user";
        spec.ownerPassword = "owner";
        const QString file = make("enc.pdf", spec);
        PdfCoreComponent pdf;
        // Each LoadFromFile on the same component replaces what it held before. With no password
        // it fails with PasswordRequired, with a wrong one it fails, and either the owner or the
        // user password opens the file.
        EXPECT_EQ(pdf.LoadFromFile(file, QString()), 0);
        EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::PasswordRequired);
        EXPECT_EQ(pdf.LoadFromFile(file, "wrong"), 0);
        EXPECT_EQ(pdf.LoadFromFile(file, "owner"), 1);
        ASSERT_EQ(pdf.LoadFromFile(file, "user"), 1);
        EXPECT_EQ(pdf.GetInformation(2), QStringLiteral("沛澜文档标题"));
        EXPECT_EQ(pdf.SetInformation(2, "New title"), 1);
        // The save goes back over the encrypted file it was loaded from.
        ASSERT_EQ(pdf.SaveToFile(file), 1);

        PdfCoreComponent reread;
        EXPECT_EQ(reread.LoadFromFile(file, QString()), 0) << "encryption was dropped";
        ASSERT_EQ(reread.LoadFromFile(file, "user"), 1);
        EXPECT_EQ(reread.GetInformation(2), "New title");
        // The version survives the save of an encrypted file.
        EXPECT_EQ(reread.GetInformation(0), pdf.GetInformation(0));
        // The owner password still opens the file after the save.
        EXPECT_EQ(reread.LoadFromFile(file, "owner"), 1);
    }
}

TEST_F(PdfInformation, LinearizedFilesAreReportedAndStayLinearized)
{
    PdfFixture::Spec spec;
    spec.pages.resize(2);
    spec.linearize = true;
    const QString file = make("lin.pdf", spec);
    PdfCoreComponent pdf;
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    EXPECT_EQ(pdf.Linearized(), 1);
    EXPECT_EQ(pdf.SetInformation(2, "t"), 1);
    // After the Info change, the save has to write the file linearized again for the reread to
    // report 1.
    ASSERT_EQ(pdf.SaveToFile(file), 1);
    PdfCoreComponent reread;
    ASSERT_EQ(reread.LoadFromFile(file, QString()), 1);
    EXPECT_EQ(reread.Linearized(), 1);
}

TEST_F(PdfInformation, NothingIsSavedWithoutADocumentAndAFailedSaveLeavesTheTarget)
{
    PdfCoreComponent pdf;
    // With nothing loaded, the save answers NoDocument and creates no file.
    EXPECT_EQ(pdf.SaveToFile(path("none.pdf")), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::NoDocument);
    EXPECT_FALSE(QFile::exists(path("none.pdf")));

    const QString file = make("a.pdf", described());
    ASSERT_EQ(pdf.LoadFromFile(file, QString()), 1);
    // A target in a folder that does not exist answers WriteFailed.
    EXPECT_EQ(pdf.SaveToFile(path("missing/folder/b.pdf")), 0);
    EXPECT_EQ(pdf.LastErrorCode(), PdfCodes::WriteFailed);

    // A failed load drops the earlier document: nothing of it is answered or saved.
    EXPECT_EQ(pdf.LoadFromFile(path("nothing.pdf"), QString()), 0);
    EXPECT_EQ(pdf.GetInformation(2), QString());
    EXPECT_EQ(pdf.PageCount(), 0);
    EXPECT_EQ(pdf.GetDocumentFileName(), QString());
    // After the failed load there is no document, so saving over a.pdf answers 0.
    EXPECT_EQ(pdf.SaveToFile(file), 0);
}

TEST_F(PdfInformation, FailedLoadsAnswerTheirCodes)
{
    // A directory named like a PDF path is expected as FileNotReadable, the same code as an empty
    // or missing path.
    QDir(dir.path()).mkdir("folder");
    QFile text(path("text.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, not a PDF at all");
    text.close();
    QFile broken(path("broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file has a valid header but no objects, which is expected as Damaged rather than NotPdf.
    broken.write("%PDF-1.4\n%garbage without any object\n");
    broken.close();
    const struct
    {
        QString file;
        int code;
    } cases[] = {
        {QString(), PdfCodes::FileNotReadable},      {path("missing.pdf"), PdfCodes::FileNotReadable},
        {path("folder"), PdfCodes::FileNotReadable}, {path("text.pdf"), PdfCodes::NotPdf},
        {path("broken.pdf"), PdfCodes::Damaged},
    };
    for (const auto& c : cases) {
        PdfCoreComponent pdf;
        EXPECT_EQ(pdf.LoadFromFile(c.file, QString()), 0) << qPrintable(c.file);
        EXPECT_EQ(pdf.LastErrorCode(), c.code) << qPrintable(c.file);
        // A component whose load failed answers an empty string even for key 0.
        EXPECT_EQ(pdf.GetInformation(0), QString());
    }
}
