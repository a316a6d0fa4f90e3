/*
 * Tests PrintToPdfService, which converts a document to PDF by running a converter program with
 * settings from a QSettings profile. It also tests PrintProfile, which writes and reads those
 * settings under its settings group. Print starts one conversion and reports through the finished
 * signal. PrintAndWait blocks and returns a Result holding a status, the PDF path and the profile
 * values read at the start. Shell scripts given through setProgram record arguments, fail or hang,
 * so time limits, cancelling and export options are checked without LibreOffice. Two tests run the
 * real soffice when it is installed.
 */
#include "Platform/print/PrintToPdfService.h"
#include "Platform/print/PrintProfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns true only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Running (a zombie that nobody reaped has ended).
bool alive(int pid)
{
    // /proc/<pid>/stat holds "pid (name) state ...", so the state letter sits two characters after
    // the last ')', as in "1234 (sleep) S".
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The last ')' is used because the program name may itself contain one.
    const int close = text.lastIndexOf(')');
    // A missing file or state Z both count as not running, since a zombie has ended even if nobody
    // has reaped it.
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

class PrintToPdfServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The profile lives in an INI file inside the temporary folder, so each test starts with
        // an empty profile.
        profile =
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat);
    }
    // A converter that starts a child which would outlive it, and never ends by itself.
    QString hangingConverter()
    {
        const QString script = dir.filePath(QStringLiteral("hang.sh"));
        const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
        // sleep 60 runs in the background and its pid goes to child.pid. wait keeps the script
        // alive as long as the child, so the converter ends only when it is killed.
        writeFile(script,
                  QStringLiteral("#!/bin/sh\nsleep 60 &\necho $! > '%1'\nwait\n").arg(pidFile).toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> profile;
};

TEST_F(PrintToPdfServiceTest, ProfileValuesRoundTripUnderTheProfileKey)
{
    PrintProfileValues values{QStringLiteral("作者"),
                              QStringLiteral("a;b"),
                              QStringLiteral("主题"),
                              QStringLiteral("标题"),
                              7,
                              QStringLiteral("/x/y/b.pdf"),
                              1};
    // A round trip through Write and Read must give back every field, including the CJK text.
    ASSERT_TRUE(PrintProfile::Write(*profile, values));
    EXPECT_EQ(PrintProfile::Read(*profile), values);
    // The values sit under kSettingsGroup: the 7 under CollectionID and the title under "Document
    // Title".
    EXPECT_EQ(profile->value(PrintProfile::kSettingsGroup + QStringLiteral("/CollectionID")).toInt(), 7);
    EXPECT_EQ(profile->value(PrintProfile::kSettingsGroup + QStringLiteral("/Document Title")).toString(),
              QStringLiteral("标题"));
}

TEST_F(PrintToPdfServiceTest, RefusesWhatItCannotPrint)
{
    PrintToPdfService service;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "text");
    // Print refuses a relative path, a missing file and a folder before starting anything.
    EXPECT_FALSE(service.Print(QStringLiteral("a.txt"), *profile)); // relative
    EXPECT_FALSE(service.Print(dir.filePath(QStringLiteral("missing.txt")), *profile));
    EXPECT_FALSE(service.Print(dir.path(), *profile)); // a folder
    // A program that does not exist makes PrintAndWait return Failed, with no PDF path.
    service.setProgram(dir.filePath(QStringLiteral("no-such-converter")));
    const PrintToPdfService::Result result =
        service.PrintAndWait(dir.filePath(QStringLiteral("a.txt")), *profile);
    EXPECT_EQ(result.status, PrintToPdfService::Status::Failed);
    EXPECT_TRUE(result.pdfPath.isEmpty());
}

TEST_F(PrintToPdfServiceTest, AConverterAtItsLimitIsKilledWithWhatItStarted)
{
    PrintToPdfService service;
    service.setProgram(hangingConverter());
    // After 1.5 seconds the service must stop the script; the child's 60-second sleep shows
    // whether the child was stopped too.
    service.setTimeoutMs(1500);
    writeFile(dir.filePath(QStringLiteral("a.txt")), "text");
    PrintProfileValues values;
    values.title = QStringLiteral("first");
    PrintProfile::Write(*profile, values);
    const PrintToPdfService::Result result =
        service.PrintAndWait(dir.filePath(QStringLiteral("a.txt")), *profile);
    EXPECT_EQ(result.status, PrintToPdfService::Status::TimedOut);
    // The result still carries the profile values read when the job started.
    EXPECT_EQ(result.profile.title, QStringLiteral("first"));
    EXPECT_FALSE(service.IsRunning());
    QFile pidFile(dir.filePath(QStringLiteral("child.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    // This is the pid the script wrote; a value of 0 would mean it never ran.
    const int child = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    // Killed, it ends within moments; left alive, it would run for a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive(child); }, 10000))
        << "the converter's child outlived the limit";
}

TEST_F(PrintToPdfServiceTest, CancelStopsTheRunningConverter)
{
    PrintToPdfService service;
    service.setProgram(hangingConverter());
    writeFile(dir.filePath(QStringLiteral("a.txt")), "text");
    PrintToPdfService::Result result;
    QObject::connect(&service, &PrintToPdfService::finished,
                     [&](const PrintToPdfService::Result& r) { result = r; });
    ASSERT_TRUE(service.Print(dir.filePath(QStringLiteral("a.txt")), *profile));
    // A second Print while the first is running is refused.
    EXPECT_FALSE(service.Print(dir.filePath(QStringLiteral("a.txt")), *profile)); // one job at a time
    // Running: the converter has started its child.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(dir.filePath(QStringLiteral("child.pid"))).size() > 0; }, 10000));
    // Cancel must end the job and deliver finished before it returns, since result is checked
    // right afterwards without waiting.
    service.Cancel();
    EXPECT_FALSE(service.IsRunning());
    EXPECT_EQ(result.status, PrintToPdfService::Status::Cancelled);
}

TEST_F(PrintToPdfServiceTest, LibreOfficePrintsATextFile)
{
    // Skips rather than fails where soffice is not on the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString source = dir.filePath(QStringLiteral("notes and more.txt"));
    writeFile(source, "沛澜 text for the printer\n");
    PrintToPdfService service;
    const PrintToPdfService::Result result = service.PrintAndWait(source, *profile);
    ASSERT_EQ(result.status, PrintToPdfService::Status::Converted);
    // The PDF takes the source's base name, spaces included, with a .pdf suffix.
    EXPECT_EQ(QFileInfo(result.pdfPath).fileName(), QStringLiteral("notes and more.pdf"));
    QFile pdf(result.pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Checks only the PDF header signature, not the content.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

// The options page's 制作 PDF values reach LibreOffice's PDF export filter, through the export
// filter of the module that opens the file.
TEST_F(PrintToPdfServiceTest, TheMakingOptionsBecomeTheExportFiltersData)
{
    struct Case
    {
        const char* source;
        const char* graphics; // as the options page stores it; null: not stored
        const char* filter;
        QStringList has;
    };
    // The filter follows the extension, in upper case too, as with b.XLSX. As for the graphics
    // value: null gives lossless compression off, "1" downsampling to 150 dpi, "4" lossless on and
    // "0" quality 90. The unrecognised "x" still gets EmbedStandardFonts.
    const Case cases[] = {
        {"a.docx",
         nullptr,
         "writer_pdf_Export",
         {"\"UseLosslessCompression\":{\"type\":\"boolean\",\"value\":\"false\"}"}},
        {"b.XLSX",
         "1",
         "calc_pdf_Export",
         {"\"ReduceImageResolution\":{\"type\":\"boolean\",\"value\":\"true\"}",
          "\"MaxImageResolution\":{\"type\":\"long\",\"value\":\"150\"}"}},
        {"c.pptx",
         "4",
         "impress_pdf_Export",
         {"\"UseLosslessCompression\":{\"type\":\"boolean\",\"value\":\"true\"}"}},
        {"d.odg", "0", "draw_pdf_Export", {"\"Quality\":{\"type\":\"long\",\"value\":\"90\"}"}},
        {"e.txt",
         "x",
         "writer_pdf_Export",
         {"\"EmbedStandardFonts\":{\"type\":\"boolean\",\"value\":\"true\"}"}},
    };
    // A converter that records what it was asked.
    const QString script = dir.filePath(QStringLiteral("record.sh"));
    const QString record = dir.filePath(QStringLiteral("arguments"));
    // The script exits 1, so every conversion fails, but its arguments are already saved by then.
    writeFile(script,
              QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit 1\n").arg(record).toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const Case& c : cases) {
        // Clearing the key first keeps an earlier case's value from carrying into the null case.
        profile->remove(PrintProfile::kSettingsGroup + QStringLiteral("/Graphics Configuration"));
        if (c.graphics)
            profile->setValue(PrintProfile::kSettingsGroup + QStringLiteral("/Graphics Configuration"),
                              QString::fromLatin1(c.graphics));
        const QString source = dir.filePath(QString::fromLatin1(c.source));
        writeFile(source, "x");
        // A fresh service is made for each case, so no state carries over between them.
        PrintToPdfService service;
        service.setProgram(script);
        service.PrintAndWait(source, *profile);
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList arguments = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const int at = int(arguments.indexOf(QStringLiteral("--convert-to")));
        ASSERT_GE(at, 0);
        // The value after --convert-to has the form pdf:<filter>:{...}, holding the filter's typed
        // properties.
        const QString convertTo = arguments.value(at + 1);
        EXPECT_TRUE(convertTo.startsWith(QStringLiteral("pdf:") + QString::fromLatin1(c.filter) + ":{"))
            << convertTo.toStdString();
        for (const QString& piece : c.has)
            EXPECT_TRUE(convertTo.contains(piece)) << c.source << " " << convertTo.toStdString();
    }
}

// The choice acts in LibreOffice itself: a document with a large photograph gives a much smaller
// PDF when its images are downsampled than when they are kept without loss.
TEST_F(PrintToPdfServiceTest, LibreOfficeDownsamplesWhenAsked)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // Pseudo-random blue values from a linear congruential step keep the PNG from compressing
    // small, so image data dominates the PDF size.
    QImage photo(1600, 1600, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            photo.setPixel(x, y, qRgb(x % 256, y % 256, int(seed >> 24)));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "PNG"));
    // A flat ODF text document embeds the PNG as base64 in a 2 by 2 inch frame, so a single file
    // is enough.
    const QByteArray fodt =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text><text:p>"
        "<draw:frame svg:width=\"2in\" svg:height=\"2in\" text:anchor-type=\"as-char\"><draw:image>"
        "<office:binary-data>" +
        png.toBase64() +
        "</office:binary-data></draw:image></draw:frame></text:p></office:text></office:body></"
        "office:document>";
    const QString source = dir.filePath(QStringLiteral("photo.fodt"));
    ASSERT_TRUE(writeFile(source, fodt));
    qint64 sizes[2] = {0, 0};
    const char* choices[2] = {"1", "4"}; // Downsample, None
    for (int i = 0; i < 2; ++i) {
        profile->setValue(PrintProfile::kSettingsGroup + QStringLiteral("/Graphics Configuration"),
                          QString::fromLatin1(choices[i]));
        PrintToPdfService service;
        const PrintToPdfService::Result result = service.PrintAndWait(source, *profile);
        ASSERT_EQ(result.status, PrintToPdfService::Status::Converted) << choices[i];
        sizes[i] = QFileInfo(result.pdfPath).size();
    }
    // If choice 1 reduces images to 150 dpi, as the options test shows, the 2-inch frame needs
    // about 300 by 300 pixels instead of 1600 by 1600, roughly a twenty-eighth of the pixels. The
    // test asks only for a factor of 3.
    EXPECT_LT(sizes[0] * 3, sizes[1]) << sizes[0] << " " << sizes[1];
}

} // namespace

// QCoreApplication gives the converter processes and the signal waits an event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
