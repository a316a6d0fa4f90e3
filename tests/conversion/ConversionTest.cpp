/*
 * Tests the conversion of images and office files to PDF, on the library, host and files folder
 * that IntakeFixture provides. Each test gives the fixture a repository under the library's data
 * folder and a ConversionTarget joining it to the context. It then converts through
 * ConvertImageToPdf, a ConversionRun or the CConvertToPDFDlg dialog, and checks the PDF on disk,
 * the properties read back from it, its CTFiles row and its collections. setRepositoryMode picks
 * between a PDF written beside its source and a copy kept in the repository folder. Office tests
 * skip without LibreOffice's soffice, and kill and cancel tests use shell scripts that never end.
 */
#include "pdf/conversion/ConversionRecords.h"
#include "pdf/conversion/ConversionRun.h"
#include "pdf/conversion/ConversionTarget.h"
#include "pdf/conversion/ConvertImageToPdf.h"
#include "pdf/conversion/ConvertToPDFDlg.h"
#include "pdf/conversion/ConvertedPdfFiling.h"

#include "IntakeFixture.h"

#include "Platform/print/PrintProfile.h"
#include "pdf/binding/PdfProperties.h"
#include "store/intake/FilesIntake.h"
#include "store/tables/IDData.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/TCollections.h"
#include "store/tables/TFiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

class ConversionTest : public IntakeFixture
{
protected:
    // The repository folder is built from the library home that the base SetUp makes. The target
    // is built only once the repository has its context and folder. The profile lives in this
    // test's own scratch folder.
    void SetUp() override
    {
        IntakeFixture::SetUp();
        // The base may have stopped on a failed ASSERT, and going on would use a library that was
        // never set up.
        if (HasFatalFailure())
            return;
        repository.context = &context;
        repository.SetFolder(library.home().dataFolder() + QStringLiteral("Repository/test/"));
        // The target gets the addresses of two fixture members, so both outlive it for the whole
        // test.
        target = ConversionTarget{&context, &repository};
        profile = std::make_unique<QSettings>(scratch.filePath(QStringLiteral("profile.ini")),
                                              QSettings::IniFormat);
    }

    // Sets the context's repositoryFlag to 1 for repository mode and 0 for direct mode. Call it
    // before converting.
    void setRepositoryMode(bool on) { context.repositoryFlag = on ? 1 : 0; }

    static bool haveLibreOffice()
    {
        // Looks for soffice on PATH only; an empty result means the office tests skip.
        return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
    }

    QString makeImage(const QString& name)
    {
        // A 40x30 solid dark green PNG in the files folder. A failed save is reported, but the
        // path is returned anyway.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // An office file made by LibreOffice itself from a text or CSV file.
    QString makeOffice(const QString& textName, const QByteArray& text, const QString& format)
    {
        // The source goes into src/ while --outdir is the files folder itself, so the converted
        // file cannot land on its own source.
        const QString source = make(QStringLiteral("src/") + textName, text);
        QProcess soffice;
        soffice.start(
            QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + scratch.filePath(QStringLiteral("lo-make")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
             files.path(), source});
        // A first start on a fresh profile takes LibreOffice over a minute on a loaded machine.
        EXPECT_TRUE(soffice.waitForFinished(240000));
        // LibreOffice names its output after the source's base name: "sheet.csv" with format
        // "xlsx" becomes files/sheet.xlsx.
        const QString made =
            files.filePath(QFileInfo(textName).completeBaseName() + QLatin1Char('.') + format);
        EXPECT_TRUE(QFileInfo::exists(made)) << made.toStdString();
        return made;
    }

    PdfInfoRecord record(const QString& path, const QString& title)
    {
        // Starts from the record FromPaths makes for the one path, then overwrites the text
        // properties that tests later compare against these fixed values.
        PdfInfoRecord r = ConversionRecords::FromPaths({path}).front();
        r.Title = title;
        r.Author = QStringLiteral("王小明");
        r.Subject = QStringLiteral("季度报告");
        r.Keywords = QStringLiteral("财务");
        r.Comments = QStringLiteral("转换而来");
        return r;
    }

    // Runs a conversion to its end.
    void convert(std::vector<PdfInfoRecord> records, int collectionId, ConversionRun** kept = nullptr)
    {
        // The run is local, so its counts are copied into lastConverted and lastFailed before it
        // is destroyed at return.
        ConversionRun run(std::move(records), collectionId, target, host, *profile);
        QEventLoop loop;
        QObject::connect(&run, &ConversionRun::finished, &loop, &QEventLoop::quit);
        // A backstop: if finished never comes, the wait still ends after 180 s.
        QTimer::singleShot(180000, &loop, &QEventLoop::quit);
        run.Start();
        loop.exec();
        // If the timer ended the loop, the run is still going and this fails.
        EXPECT_FALSE(run.IsRunning());
        lastConverted = run.convertedCount();
        lastFailed = run.failedCount();
        (void)kept;
    }

    int collection(const QString& name)
    {
        // Adds a top-level collection, then selects it by name to learn its id. Tests give each
        // collection a distinct name.
        CTCollections collections(&library.db());
        collections.Add(name, CTCollections::kTopLevel);
        collections.SelectByName(name);
        return collections.id;
    }

    QStringList collectionsOf(int fileId)
    {
        CTCollections collections(&library.db());
        CIDData found;
        // Names of the collections that hold the file; an empty list when it is in none.
        collections.GetCollectionsOfFiles({fileId}, found);
        return found.names;
    }

    RepositoryInfo repository;
    ConversionTarget target;
    // Beside the files, never shared with another test process running at the same time.
    QTemporaryDir scratch;
    // The INI settings that PrintProfile writes for each file handed to the converter. Tests read
    // it back to learn which file was handed over last.
    std::unique_ptr<QSettings> profile;
    // Set by convert from the last run.
    int lastConverted = 0;
    int lastFailed = 0;
};

TEST_F(ConversionTest, ImagesGoThroughTheComponentOnlyByTheirLowerCasedExtension)
{
    struct Case
    {
        const char* name;
        bool image;
    };
    // The extension is lower-cased before the check, so "a.JPG" and "b.Tiff" count. "d.jpe" and
    // the extensionless "f" do not.
    const Case cases[] = {{"a.jpg", true},  {"a.JPG", true},  {"b.Tiff", true}, {"c.png", true},
                          {"d.jpe", false}, {"e.pdf", false}, {"f", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsComponentImage(QString::fromLatin1(c.name)), c.image) << c.name;
}

TEST_F(ConversionTest, FreeNamesNeverOverwrite)
{
    const QString folder = files.path() + QLatin1Char('/');
    // With no PDF there yet, the base name plus ".pdf" is free.
    EXPECT_EQ(ConvertedPdfFiling::FreePdfPath(folder, QStringLiteral("b")), folder + QStringLiteral("b.pdf"));
    make(QStringLiteral("b.pdf"), "existing");
    make(QStringLiteral("b(1).pdf"), "existing");
    // With b.pdf and b(1).pdf taken, the next free name expected is b(2).pdf.
    EXPECT_EQ(ConvertedPdfFiling::FreePdfPath(folder, QStringLiteral("b")),
              folder + QStringLiteral("b(2).pdf"));
}

// In direct mode, an existing b.pdf is left byte for byte. The new PDF goes to b(1).pdf with its
// properties embedded, stored in its row and filed in the chosen collection.
TEST_F(ConversionTest, AnImageInDirectModeBecomesAPdfBesideItUnderAFreeName)
{
    setRepositoryMode(false);
    const QString png = makeImage(QStringLiteral("b.png"));
    make(QStringLiteral("b.pdf"), "the user's own b.pdf");
    const int reports = collection(QStringLiteral("报告"));

    // ConvertImageToPdf is expected to return 1 for the single converted image.
    ASSERT_EQ(ConvertImageToPdf(png, record(png, QStringLiteral("图片标题")), reports, target, host), 1);
    QFile untouched(files.filePath(QStringLiteral("b.pdf")));
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), QByteArray("the user's own b.pdf"));

    const QString pdf = files.filePath(QStringLiteral("b(1).pdf"));
    PdfInfoRecord read;
    ASSERT_TRUE(ReadPdfProperties(pdf, read));
    EXPECT_EQ(read.Title, QStringLiteral("图片标题"));
    EXPECT_EQ(read.Author, QStringLiteral("王小明"));

    CTFiles row(&context);
    const int id = row.FindIDByPath(pdf);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(row.SelectByID(id));
    EXPECT_EQ(row.Title, QStringLiteral("图片标题"));
    EXPECT_EQ(row.Comments, QStringLiteral("转换而来"));
    EXPECT_EQ(collectionsOf(id), QStringList{QStringLiteral("报告")});
    // A clean conversion posts no message to the host.
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
}

TEST_F(ConversionTest, AnImageInRepositoryModeLeavesNoTemporaryPdf)
{
    setRepositoryMode(true);
    const QString png = makeImage(QStringLiteral("b.png"));
    // Collection id -1 files the PDF in no collection, as the empty collectionsOf check below
    // shows.
    ASSERT_EQ(ConvertImageToPdf(png, record(png, QStringLiteral("仓库图片")), -1, target, host), 1);
    // The temporary PDF in the conversion folder is gone once its copy is in the repository.
    EXPECT_TRUE(QDir(ConvertedPdfFiling::ConversionFolder()).entryList(QDir::Files).isEmpty());
    const QStringList copies = QDir(repository.folder).entryList(QDir::Files);
    // The one copy carries the prefix "000001_" before the image's base name.
    ASSERT_EQ(copies, QStringList{QStringLiteral("000001_b.pdf")});
    PdfInfoRecord read;
    ASSERT_TRUE(ReadPdfProperties(repository.folder + copies.first(), read));
    EXPECT_EQ(read.Title, QStringLiteral("仓库图片"));
    CTFiles row(&context);
    // The test expects the copy to be row 1, the only file added to this library.
    ASSERT_TRUE(row.SelectByID(1));
    EXPECT_EQ(row.Title, QStringLiteral("仓库图片"));
    EXPECT_TRUE(collectionsOf(1).isEmpty());
}

// A plain text file and three files that LibreOffice makes are converted twice, first beside their
// sources, then into the repository. Each time, all four must convert with no message, and each
// row must carry the title, author, collection and embedded subject.
TEST_F(ConversionTest, OfficeDocumentsAreConvertedByLibreOfficeInBothModes)
{
    if (!haveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString txt = make(QStringLiteral("plain.txt"), "纯文本 plain text\n");
    const QString docx =
        makeOffice(QStringLiteral("letter.txt"), "A letter 一封信\n", QStringLiteral("docx"));
    const QString odt = makeOffice(QStringLiteral("memo.txt"), "A memo 备忘录\n", QStringLiteral("odt"));
    const QString xlsx = makeOffice(QStringLiteral("sheet.csv"), "a,b\n1,2\n", QStringLiteral("xlsx"));
    const int reports = collection(QStringLiteral("报告"));

    for (const bool repositoryMode : {false, true}) {
        SCOPED_TRACE(repositoryMode ? "repository mode" : "direct mode");
        setRepositoryMode(repositoryMode);
        std::vector<PdfInfoRecord> records;
        for (const QString& path : {txt, docx, odt, xlsx})
            records.push_back(record(path, QStringLiteral("标题 ") + QFileInfo(path).fileName()));
        convert(records, reports);
        EXPECT_EQ(lastConverted, 4);
        EXPECT_EQ(lastFailed, 0);
        EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();

        for (const PdfInfoRecord& r : records) {
            const QString title = QFileInfo(r.Path).completeBaseName();
            // In direct mode the PDF is named after the source's base name, e.g. letter.docx gives
            // letter.pdf.
            const QString pdf = repositoryMode ? QString() : files.filePath(title + QStringLiteral(".pdf"));
            CTFiles row(&context);
            int id = -1;
            if (repositoryMode) {
                const QStringList copies =
                    QDir(repository.folder)
                        .entryList({QStringLiteral("*_") + title + QStringLiteral(".pdf")}, QDir::Files);
                ASSERT_EQ(copies.size(), 1) << title.toStdString();
                id = row.FindIDByPath(repository.folder + copies.first());
            } else {
                id = row.FindIDByPath(pdf);
            }
            ASSERT_GT(id, 0) << title.toStdString();
            ASSERT_TRUE(row.SelectByID(id));
            EXPECT_EQ(row.Title, r.Title);
            EXPECT_EQ(row.Author, QStringLiteral("王小明"));
            EXPECT_EQ(collectionsOf(id), QStringList{QStringLiteral("报告")});
            PdfInfoRecord read;
            // The file the row points to is read in both modes, so the embedded title is checked
            // on the stored copy itself.
            ASSERT_TRUE(ReadPdfProperties(row.Path, read));
            EXPECT_EQ(read.Title, r.Title);
            EXPECT_EQ(read.Subject, QStringLiteral("季度报告"));
        }
        if (repositoryMode) {
            EXPECT_TRUE(QDir(ConvertedPdfFiling::ConversionFolder()).entryList(QDir::Files).isEmpty());
        }
    }
    // The last printed file's values stay in the profile.
    EXPECT_EQ(PrintProfile::Read(*profile).path, files.filePath(QStringLiteral("sheet.pdf")));
}

// FromFileIds drops id 999, which is not in the library, and the filter drops paths ending ".pdf".
// Only a.doc is left. Its tags "甲;乙" come back as "甲; 乙", and the expected FastWebView and
// MinorVersion are 1 and 6.
TEST_F(ConversionTest, RecordsOfLibraryFilesAreReadByIdWithTheirTags)
{
    setRepositoryMode(false);
    const QString doc = make(QStringLiteral("a.doc"), "not really a doc");
    const QString pdf = make(QStringLiteral("b.pdf"), "%PDF-1.4");
    // This local shadows the fixture's files folder within the test. AddFiles reports both files
    // added.
    CTFiles files(&context);
    ASSERT_EQ(AddFiles(files, nullptr, {doc, pdf}), 2);
    CTFiles row(&context);
    const int docId = row.FindIDByPath(doc);
    const int pdfId = row.FindIDByPath(pdf);
    AddTagsFromString(library.db(), docId, QStringLiteral("甲;乙"));

    const std::vector<PdfInfoRecord> records =
        ConversionRecords::FromFileIds(context, {docId, pdfId, 999}, [](const QString& path) {
            return !path.endsWith(QLatin1String(".pdf"));
        });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Path, doc);
    EXPECT_EQ(records[0].Name, QStringLiteral("a.doc"));
    EXPECT_EQ(records[0].Keywords, QStringLiteral("甲; 乙"));
    EXPECT_EQ(records[0].FastWebView, 1);
    EXPECT_EQ(records[0].MinorVersion, 6);
}

// The dialog sorts by name, so a.txt is first and current. The collection box starts with the -1
// entry ahead of the named collections. The remove button hides once one file is left, and
// OnRemove then removes nothing.
TEST_F(ConversionTest, TheDialogListsByNameAndKeepsAtLeastOneFile)
{
    collection(QStringLiteral("乙集"));
    collection(QStringLiteral("甲集"));
    CConvertToPDFDlg dialog(
        target,
        ConversionRecords::FromPaths(
            {QStringLiteral("/x/c.doc"), QStringLiteral("/x/a.txt"), QStringLiteral("/x/b.xls")}),
        host, profile.get());
    ASSERT_EQ(dialog.fileList()->count(), 3);
    EXPECT_EQ(dialog.fileList()->item(0)->text(), QStringLiteral("a.txt"));
    EXPECT_EQ(dialog.fileList()->currentRow(), 0);
    EXPECT_EQ(dialog.collections()->currentData().toInt(), -1);
    EXPECT_EQ(dialog.collections()->itemData(0).toInt(), -1);
    EXPECT_GE(dialog.collections()->findText(QStringLiteral("甲集")), 1);
    EXPECT_GE(dialog.collections()->findText(QStringLiteral("乙集")), 1);
    EXPECT_FALSE(dialog.removeButton()->isHidden());

    // Removes the current a.txt. Row 0 is then b.xls, so the second OnRemove leaves only c.doc.
    dialog.OnRemove();
    dialog.fileList()->setCurrentRow(0);
    dialog.OnRemove();
    ASSERT_EQ(dialog.fileList()->count(), 1);
    EXPECT_TRUE(dialog.removeButton()->isHidden());
    dialog.OnRemove();
    EXPECT_EQ(dialog.fileList()->count(), 1);
    EXPECT_EQ(dialog.records().front().Name, QStringLiteral("c.doc"));
}

TEST_F(ConversionTest, AnEmptyListClosesOnOkAndAMissingLibraryIsRefused)
{
    // With no files, OK closes as Accepted without touching the missing converter, so no message
    // is posted.
    CConvertToPDFDlg dialog(target, {}, host, profile.get());
    dialog.setConverter(QStringLiteral("/no/such/converter"), 0);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(host.messages.isEmpty());

    // A default-built target fails the check and posts exactly one message.
    EXPECT_FALSE(CConvertToPDFDlg::CheckTarget(ConversionTarget(), host));
    EXPECT_EQ(host.messages.size(), 1);
}

TEST_F(ConversionTest, WithoutTheConverterTheDialogStaysOpenWithItsMessage)
{
    const QString doc = make(QStringLiteral("a.doc"), "doc");
    CConvertToPDFDlg dialog(target, ConversionRecords::FromPaths({doc}), host, profile.get());
    dialog.setConverter(QStringLiteral("/no/such/converter"), 0);
    dialog.accept();
    // With a file to convert but no converter program, no run is made and the one message names
    // novaPDF.
    EXPECT_EQ(dialog.run(), nullptr);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(QStringLiteral("novaPDF")));
}

TEST_F(ConversionTest, ClosingTheDialogKillsTheRunningConverterAndStopsTheRun)
{
    const QString script = scratch.filePath(QStringLiteral("hang.sh"));
    const QString startedMark = scratch.filePath(QStringLiteral("started"));
    // The script writes the mark file and then sleeps, so the mark shows that the converter has
    // really started on a.doc.
    IntakeTest::writeFile(script,
                          QStringLiteral("#!/bin/sh\necho > '%1'\nsleep 60\n").arg(startedMark).toUtf8());
    // Owner read, write and execute, so the script can be run as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString a = make(QStringLiteral("a.doc"), "doc");
    const QString b = make(QStringLiteral("b.doc"), "doc");
    CConvertToPDFDlg dialog(target, ConversionRecords::FromPaths({a, b}), host, profile.get());
    dialog.setConverter(script, 60000);
    dialog.accept();
    ASSERT_NE(dialog.run(), nullptr);
    // The test waits up to 20 s for the mark before cancelling, so the reject hits a running
    // converter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(startedMark); }, 20000));
    ASSERT_TRUE(dialog.run()->service().IsRunning());
    dialog.reject();
    // Lets queued work from the reject run before results are checked.
    QCoreApplication::processEvents();
    // A run took place: OK, so that the library's list is shown anew.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(host.messages.contains(QStringLiteral("转换已取消")));
    // The second file was never started: its values never reached the profile.
    EXPECT_EQ(PrintProfile::Read(*profile).path, files.filePath(QStringLiteral("a.pdf")));
}

// Each script hits the 500 ms limit. At each TimedOut, the profile still holds the path of the
// file just killed (a.pdf, then b.pdf), never the next one's. Both files count as failed.
TEST_F(ConversionTest, AConverterAtItsLimitIsKilledBeforeTheNextFilesValuesAreWritten)
{
    const QString script = scratch.filePath(QStringLiteral("hang.sh"));
    IntakeTest::writeFile(script, "#!/bin/sh\nsleep 60\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString a = make(QStringLiteral("a.doc"), "doc");
    const QString b = make(QStringLiteral("b.doc"), "doc");
    ConversionRun run(ConversionRecords::FromPaths({a, b}), -1, target, host, *profile);
    run.service().setProgram(script);
    run.service().setTimeoutMs(500);
    QStringList pathsWhenStarted;
    QObject::connect(&run.service(), &PrintToPdfService::finished, [&](const PrintToPdfService::Result& r) {
        EXPECT_EQ(r.status, PrintToPdfService::Status::TimedOut);
        pathsWhenStarted << PrintProfile::Read(*profile).path;
    });
    QEventLoop loop;
    QObject::connect(&run, &ConversionRun::finished, &loop, &QEventLoop::quit);
    run.Start();
    loop.exec();
    EXPECT_EQ(pathsWhenStarted, (QStringList{files.filePath(QStringLiteral("a.pdf")),
                                             files.filePath(QStringLiteral("b.pdf"))}));
    EXPECT_EQ(run.failedCount(), 2);
}

} // namespace
