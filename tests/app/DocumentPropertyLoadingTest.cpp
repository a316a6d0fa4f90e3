// The main program reads and writes document properties through a library it loads on first use,
// and starts without the libraries that the file formats need.
#include "app/DocumentPropertyLoading.h"
#include "Platform/pdf/PdfComponentRegistry.h"
#include "PythonZip.h"
#include "app/PdfComponentLoading.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// An OOXML package with a title and an author.
bool makeDocx(const QString& path)
{
    // The title is written as Python escapes inside the snippet; the read below expects it back as
    // the Chinese title.
    return WriteZipWithPython(
        path, QStringLiteral("z.writestr('[Content_Types].xml', '<Types/>')\n"
                             "z.writestr('docProps/core.xml', '<?xml version=\"1.0\" encoding=\"UTF-8\"?>'\n"
                             " '<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                             "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">'\n"
                             " '<dc:title>\\u5e74\\u62a5</dc:title><dc:creator>Ann</dc:creator>"
                             "</cp:coreProperties>')"));
}

TEST(DocumentPropertyLoadingTest, ReadsAndWritesThroughTheLoadedFormats)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.docx"));
    ASSERT_TRUE(makeDocx(path));
    LazyDocumentPropertyAccess access;
    EXPECT_TRUE(access.readOpensFile(path));
    // notes.txt is never created, so this answer cannot come from the file's contents.
    EXPECT_FALSE(access.readOpensFile(dir.filePath(QStringLiteral("notes.txt"))));
    SummaryProperties texts;
    ASSERT_TRUE(access.read(path, texts));
    EXPECT_EQ(texts.title, QStringLiteral("年报"));
    EXPECT_EQ(texts.author, QStringLiteral("Ann"));

    SummaryProperties values;
    values.subject = QStringLiteral("财务");
    SummaryFields fields;
    fields.subject = true;
    // Only the subject flag is set, so the write must change the subject and leave the title as it
    // was.
    EXPECT_EQ(access.write(path, values, fields), SummaryWrite::Written);
    ASSERT_TRUE(access.read(path, texts));
    EXPECT_EQ(texts.subject, QStringLiteral("财务"));
    EXPECT_EQ(texts.title, QStringLiteral("年报"));
}

// The loaded library reaches PDF files through the PDF component that the program registers.
TEST(DocumentPropertyLoadingTest, ReadsAPdfFileThroughTheRegisteredComponent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("titled.pdf"));
    {
        // The scope ends the painter and writer, which finishes the PDF file before it is read.
        QPdfWriter writer(path);
        writer.setTitle(QStringLiteral("季度报告"));
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("1"));
    }
    // The component is unregistered first, so the read can only succeed through the registration
    // made in this test, not one left from an earlier test in the same process.
    PdfComponentRegistry::Unregister(PdfComponentRegistry::kPdfLibraryProgId);
    RegisterPdfComponentOnFirstUse();
    LazyDocumentPropertyAccess access;
    EXPECT_TRUE(access.readOpensFile(path));
    SummaryProperties texts;
    ASSERT_TRUE(access.read(path, texts));
    EXPECT_EQ(texts.title, QStringLiteral("季度报告"));
}

// The libraries of the optional parts: they are loaded when their part is first used.
TEST(DocumentPropertyLoadingTest, TheProgramStartsWithoutTheOptionalLibraries)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("-d"),
                   QDir(QStringLiteral(PELLAM_BIN_DIR)).filePath(QStringLiteral("PellamDocument"))});
    // readelf -d lists the program's NEEDED entries; the wait is bounded at 30 s.
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    // Requiring a library the program does need keeps an empty or failed readelf output from
    // passing the checks below.
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets"))) << needed.toStdString();
    for (const char* library :
         {"libgsf", "libgio", "libxml2", "libmupdf", "libqpdf", "libpellam_pdfcomponent", "libQt6Network",
          "libgssapi_krb5", "libzip", "libcrypto", "libQt6PrintSupport", "libcups"}) {
        SCOPED_TRACE(library);
        // Each optional library must be absent from the list, so the program starts without it and
        // loads it only when its part is first used.
        EXPECT_FALSE(needed.contains(QLatin1String(library))) << needed.toStdString();
    }
}

} // namespace
