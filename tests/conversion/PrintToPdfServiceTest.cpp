/*
 * Tests CPrintToPdfService and PrintProfile on their own, in a test program with its own main and
 * QCoreApplication. Each test gets a temporary folder and a QSettings profile in INI format inside
 * it. setProgram points the service at a shell script, and the LibreOffice test sets no program
 * and needs soffice on PATH. Print starts a job and reports its Result through finished, while
 * PrintAndWait returns the Result. hangingConverter's script puts a child in the background and
 * records its pid, so a test can check that the child died with the converter.
 */
#include "PrintToPdfService.h"
#include "PrintProfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Running (a zombie that nobody reaped has ended).
bool alive(int pid)
{
    // No stat file means no such process, which counts as not alive.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the last ')' and a space, since the process name in parentheses may
    // itself contain ')'. In "123 (sleep) S", close is 10 and the state at 12 is 'S'.
    const int close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

class PrintToPdfServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT ends the test here if the temporary folder could not be made.
        ASSERT_TRUE(dir.isValid());
        profile =
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat);
    }
    // A converter that starts a child which would outlive it, and never ends by itself.
    QString hangingConverter()
    {
        const QString script = dir.filePath(QStringLiteral("hang.sh"));
        const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
        // The sleep runs in the background and its pid ($!) goes to child.pid. wait then blocks,
        // so killing only the shell would leave the sleep running.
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
    // After Write, Read must return values equal to these. The 7 is checked below as the
    // CollectionID key.
    PrintProfileValues values{QStringLiteral("作者"),
                              QStringLiteral("a;b"),
                              QStringLiteral("主题"),
                              QStringLiteral("标题"),
                              7,
                              QStringLiteral("/x/y/b.pdf"),
                              1};
    ASSERT_TRUE(PrintProfile::Write(*profile, values));
    EXPECT_EQ(PrintProfile::Read(*profile), values);
    // Keys sit under kProfileKey followed by a slash and the field's name, e.g. "Document Title".
    EXPECT_EQ(profile->value(PrintProfile::kProfileKey + QStringLiteral("/CollectionID")).toInt(), 7);
    EXPECT_EQ(profile->value(PrintProfile::kProfileKey + QStringLiteral("/Document Title")).toString(),
              QStringLiteral("标题"));
}

TEST_F(PrintToPdfServiceTest, RefusesWhatItCannotPrint)
{
    CPrintToPdfService service;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "text");
    // Print refuses, by returning false, a relative path, a missing file and a folder.
    EXPECT_FALSE(service.Print(QStringLiteral("a.txt"), *profile)); // relative
    EXPECT_FALSE(service.Print(dir.filePath(QStringLiteral("missing.txt")), *profile));
    EXPECT_FALSE(service.Print(dir.path(), *profile)); // a folder
    service.setProgram(dir.filePath(QStringLiteral("no-such-converter")));
    const CPrintToPdfService::Result result =
        service.PrintAndWait(dir.filePath(QStringLiteral("a.txt")), *profile);
    // A program that does not exist gives Failed and no PDF path.
    EXPECT_EQ(result.status, CPrintToPdfService::Status::Failed);
    EXPECT_TRUE(result.pdfPath.isEmpty());
}

TEST_F(PrintToPdfServiceTest, AConverterAtItsLimitIsKilledWithWhatItStarted)
{
    CPrintToPdfService service;
    service.setProgram(hangingConverter());
    // A limit of 1.5 s. The script would otherwise run for 60 s.
    service.setTimeoutMs(1500);
    writeFile(dir.filePath(QStringLiteral("a.txt")), "text");
    PrintProfileValues values;
    values.title = QStringLiteral("first");
    PrintProfile::Write(*profile, values);
    const CPrintToPdfService::Result result =
        service.PrintAndWait(dir.filePath(QStringLiteral("a.txt")), *profile);
    EXPECT_EQ(result.status, CPrintToPdfService::Status::TimedOut);
    // The Result carries the profile values as they stood when the job ran.
    EXPECT_EQ(result.profile.title, QStringLiteral("first"));
    EXPECT_FALSE(service.IsRunning());
    QFile pidFile(dir.filePath(QStringLiteral("child.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const int child = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    // Gives the killed child a moment to exit before /proc is checked.
    QThread::msleep(200);
    EXPECT_FALSE(alive(child)) << "the converter's child outlived the limit";
}

TEST_F(PrintToPdfServiceTest, CancelStopsTheRunningConverter)
{
    CPrintToPdfService service;
    service.setProgram(hangingConverter());
    writeFile(dir.filePath(QStringLiteral("a.txt")), "text");
    CPrintToPdfService::Result result;
    QObject::connect(&service, &CPrintToPdfService::finished,
                     [&](const CPrintToPdfService::Result& r) { result = r; });
    ASSERT_TRUE(service.Print(dir.filePath(QStringLiteral("a.txt")), *profile));
    // A second Print is refused while the first job is still running.
    EXPECT_FALSE(service.Print(dir.filePath(QStringLiteral("a.txt")), *profile)); // one job at a time
    QThread::msleep(300);
    service.Cancel();
    EXPECT_FALSE(service.IsRunning());
    // The test expects finished to have delivered Cancelled by the time Cancel returns.
    EXPECT_EQ(result.status, CPrintToPdfService::Status::Cancelled);
}

TEST_F(PrintToPdfServiceTest, LibreOfficePrintsATextFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // Spaces in the name check that the PDF keeps the source's base name as is.
    const QString source = dir.filePath(QStringLiteral("notes and more.txt"));
    writeFile(source, "沛澜 text for the printer\n");
    CPrintToPdfService service;
    const CPrintToPdfService::Result result = service.PrintAndWait(source, *profile);
    ASSERT_EQ(result.status, CPrintToPdfService::Status::Converted);
    EXPECT_EQ(QFileInfo(result.pdfPath).fileName(), QStringLiteral("notes and more.pdf"));
    QFile pdf(result.pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Every PDF file begins with the bytes "%PDF-".
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is made before any test runs and lasts for all of them.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
