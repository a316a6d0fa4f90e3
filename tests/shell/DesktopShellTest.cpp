/*
 * Tests DeleteToRecycleBin and SendFilesByMail against a temporary home folder. The fixture points
 * HOME there and restores PATH, XDG_DATA_HOME and HOME afterwards, so each test can move the trash
 * location and put its own xdg-email first on PATH. That script writes each argument it gets to a
 * file, one per line, then exits with a chosen code. A test can thus check both the arguments
 * passed and how the exit code maps to the result.
 */
#include "Platform/shell/DesktopShell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Parent folders are made first so nested paths work; ASSERT_TRUE here returns only from this
// helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class DesktopShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Saved before any change so that TearDown can put back what the tests overwrite.
        savedPath = qgetenv("PATH");
        savedData = qgetenv("XDG_DATA_HOME");
        savedHome = qgetenv("HOME");
        // The files lie on the home's file system, so the home trash is the one they go to.
        qputenv("HOME", home.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qputenv("XDG_DATA_HOME", savedData);
        qputenv("HOME", savedHome);
    }

    // A stand-in xdg-email that records its arguments, one a line, and exits with code.
    QString fakeMailer(int code)
    {
        // The script is rewritten on each call, so the latest exit code wins; putting bin before
        // the saved PATH, not the current one, keeps PATH from growing over repeated calls.
        const QString bin = home.filePath("bin");
        QDir().mkpath(bin);
        const QString script = bin + "/xdg-email";
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // The args path is written in single quotes, so spaces in the temporary folder do not
        // split it.
        QTextStream(&file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << home.filePath("args") << "'\nexit " << code << "\n";
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (bin + ":" + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
        return home.filePath("args");
    }

    QTemporaryDir home;
    QByteArray savedPath;
    QByteArray savedData;
    QByteArray savedHome;
};

TEST_F(DesktopShellTest, FilesGoToTheTrash)
{
    // With XDG_DATA_HOME under home, both files are expected in data/Trash/files.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    // One name has a space and non-ASCII characters, so such names are covered.
    const QString a = home.filePath("docs/a.pdf"), b = home.filePath("docs/b 文档.txt");
    writeFile(a);
    writeFile(b);
    EXPECT_TRUE(DeleteToRecycleBin({a, b}));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(QDir(home.filePath("data/Trash/files")).entryList(QDir::Files).size(), 2);
}

TEST_F(DesktopShellTest, FileThatCannotBeTrashedIsKept)
{
    // The trash cannot be made where the data folder is a file.
    writeFile(home.filePath("notafolder"));
    // XDG_DATA_HOME names a regular file, so no Trash folder can be made under it and the call
    // must report failure.
    qputenv("XDG_DATA_HOME", home.filePath("notafolder").toUtf8());
    const QString path = home.filePath("docs/keep.pdf");
    writeFile(path, "precious");
    EXPECT_FALSE(DeleteToRecycleBin({path}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
}

TEST_F(DesktopShellTest, MailCountsOnlySuccessAsSentAndPassesPathsWhole)
{
    QWidget owner;
    // A path far past 259 bytes, with spaces and Chinese characters.
    const QString longPath = home.filePath(QString("很长的文件夹名 ").repeated(20) + "/报告 final.pdf");
    const struct
    {
        int exitCode;
        int result;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    for (const auto& c : cases) {
        const QString args = fakeMailer(c.exitCode);
        // Removing the old args file keeps a run that never starts the script from passing on the
        // previous run's output.
        QFile::remove(args);
        EXPECT_EQ(SendFilesByMail(&owner, QStringLiteral("主题"), {longPath, "/tmp/b.pdf"}), c.result)
            << c.exitCode;
        QFile file(args);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // Each path must arrive as a single argument after its own --attach, the long path with
        // spaces included.
        EXPECT_EQ(lines, (QStringList{"--subject", "主题", "--attach", longPath, "--attach", "/tmp/b.pdf"}));
    }
}

TEST_F(DesktopShellTest, MailWithoutFilesOwnerOrMailProgramSendsNothing)
{
    QWidget owner;
    const QString args = fakeMailer(0);
    // Neither an empty list nor a null owner may start the script, which the missing args file
    // below proves.
    EXPECT_EQ(SendFilesByMail(&owner, "s", {}), 0);
    EXPECT_EQ(SendFilesByMail(nullptr, "s", {"/tmp/a.pdf"}), 0);
    EXPECT_FALSE(QFile::exists(args));
    // With no xdg-email on PATH the mail program cannot be found, which also gives 0.
    qputenv("PATH", home.filePath("nothing-here").toLocal8Bit());
    EXPECT_EQ(SendFilesByMail(&owner, "s", {"/tmp/a.pdf"}), 0);
}

} // namespace
