/*
 * Checks that PdfPrintJob sends a PDF, or only the chosen page range of it, to the printing
 * program given through setPrograms. A shell script in the temporary folder takes that program's
 * place. It records its arguments one per line and copies its last argument, the file, so pdfinfo
 * can count that file's pages. Start returns at once, and the outcome arrives through the finished
 * signal, with success as its first argument and a message as its last.
 */
#include "Platform/print/PdfPrintJob.h"

#include "../common/HandWrittenPdf.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns true only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A PDF of empty pages, written by hand.
QByteArray pagesPdf(int count)
{
    // The catalog names the page tree as object 2, and each page names it as its parent, so pages
    // are numbered from 3: for 5 pages, Kids runs from 3 0 R to 7 0 R.
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    QByteArray kids;
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    for (int i = 0; i < count; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
    return HandWrittenPdf(objects);
}

// Asks pdfinfo for the page count and returns the text after "Pages:". An empty string means no
// such line came back, for example when the file is missing.
QString pdfPages(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    pdfinfo.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed();
    }
    return QString();
}

class PdfPrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A name that starts with a dash and holds a space checks that the file is never read as
        // an option or split into two arguments.
        source = dir.filePath(QStringLiteral("-five pages.pdf"));
        ASSERT_TRUE(writeFile(source, pagesPdf(5)));
    }
    // A stand-in for lp: records its arguments and a copy of the file it was given.
    QString fakeLp()
    {
        const QString script = dir.filePath(QStringLiteral("lp.sh"));
        // The loop "for last; do :; done" leaves last set to the final argument, which is the file
        // the job passed.
        writeFile(script,
                  QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nfor last; do :; done\n"
                                 "cp -- \"$last\" '%2'\n")
                      .arg(dir.filePath(QStringLiteral("lp.args")), dir.filePath(QStringLiteral("lp.pdf")))
                      .toUtf8());
        // The script must be executable for the job to run it.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    QTemporaryDir dir;
    QString source;
};

} // namespace

TEST_F(PdfPrintJobTest, ThePrinterGetsTheChosenPagesOfThePdfItself)
{
    ASSERT_EQ(pdfPages(source), QStringLiteral("5"));
    struct Case
    {
        int first;
        int last;
        const char* pages;
        int copies;
        const char* printer;
        QStringList arguments; // before "--" and the file
    };
    // Pages 2 to 3 give a 2-page file and page 4 alone a 1-page file. A named printer adds -d and
    // more than one copy adds -n, while the defaults add nothing.
    const Case cases[] = {
        {1, 5, "5", 1, "", {}},
        {2, 3, "2", 3, "Office", {"-d", "Office", "-n", "3"}},
        {4, 4, "1", 1, "", {}},
    };
    for (const Case& c : cases) {
        // Removing the previous copy keeps a failed run from passing on an old file.
        QFile::remove(dir.filePath(QStringLiteral("lp.pdf")));
        PdfPrintJob job;
        job.setPrograms(QString(), fakeLp());
        QSignalSpy done(&job, &PdfPrintJob::finished);
        PdfPrintJob::Target target;
        target.printerName = QString::fromLatin1(c.printer);
        target.copies = c.copies;
        ASSERT_TRUE(job.Start(source, c.first, c.last, 5, target));
        // A second Start while the first job is running is refused.
        EXPECT_FALSE(job.Start(source, c.first, c.last, 5, target)) << "one job at a time";
        ASSERT_TRUE(done.wait(30000));
        // The signal's first argument is success, and its last is the message shown when the job
        // fails.
        ASSERT_TRUE(done.first().first().toBool()) << done.first().last().toString().toStdString();
        EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("lp.pdf"))), QString::fromLatin1(c.pages)) << c.first;
        QFile args(dir.filePath(QStringLiteral("lp.args")));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        QStringList recorded = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(recorded.size(), 2);
        // Everything before the last two recorded lines is the option list, and the file always
        // follows "--".
        EXPECT_EQ(recorded.mid(0, recorded.size() - 2), c.arguments);
        EXPECT_EQ(recorded[recorded.size() - 2], QStringLiteral("--"));
        if (c.first == 1 && c.last == 5) {
            // Only the full range sends the source path unchanged; a partial range sends some
            // other file.
            EXPECT_EQ(recorded.last(), source) << "the whole document goes as it is";
        }
    }
}

TEST_F(PdfPrintJobTest, FailuresAreToldAndBadRequestsRefused)
{
    PdfPrintJob job;
    // Refused up front: a first page of 0, a first page after the last, a last page beyond the 5
    // pages, and a missing file.
    EXPECT_FALSE(job.Start(source, 0, 2, 5, {}));
    EXPECT_FALSE(job.Start(source, 3, 2, 5, {}));
    EXPECT_FALSE(job.Start(source, 1, 6, 5, {}));
    EXPECT_FALSE(job.Start(dir.filePath(QStringLiteral("missing.pdf")), 1, 1, 1, {}));

    const QString failing = dir.filePath(QStringLiteral("fail.sh"));
    writeFile(failing, "#!/bin/sh\necho 'lp: The printer or class does not exist.'\nexit 1\n");
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    job.setPrograms(QString(), failing);
    QSignalSpy done(&job, &PdfPrintJob::finished);
    // The request itself is valid, so Start succeeds and the failure arrives only through
    // finished.
    ASSERT_TRUE(job.Start(source, 1, 5, 5, {}));
    ASSERT_TRUE(done.wait(30000));
    EXPECT_FALSE(done.first().first().toBool());
    // The program's own output reaches the message.
    EXPECT_TRUE(done.first().last().toString().contains(QStringLiteral("does not exist")));
}

// QCoreApplication gives QProcess and QSignalSpy the event loop they wait in.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
