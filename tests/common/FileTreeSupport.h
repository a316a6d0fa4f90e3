#pragma once

// Header-only helpers of the tests that look at files on disk: what a folder holds, a file's
// bytes, a file written long ago, files named by raw bytes, and the output of a command-line tool.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace TestFiles {

// A file's bytes; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every path below root, relative to it and sorted: hidden files and broken links too.
inline QStringList FilesBelow(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Writes content with a modification time an hour ago, so that no scan takes it for a file
// still being written.
inline void WriteSettled(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.flush();
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

// Runs a program with arguments; its standard output (never null), or a null array when it failed.
inline QByteArray RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// Files whose names hold raw bytes, not text of the locale's encoding, removed by those bytes when
// it goes: Qt's removal of their folder cannot name them, and left them behind.
class RawNamedFiles
{
public:
    explicit RawNamedFiles(const QString& folder) : m_folder(QFile::encodeName(folder)) {}
    ~RawNamedFiles()
    {
        for (const QByteArray& path : m_made)
            ::unlink(path.constData());
    }
    RawNamedFiles(const RawNamedFiles&) = delete;
    RawNamedFiles& operator=(const RawNamedFiles&) = delete;

    // A file of four bytes under that name; false when the file system refuses the name.
    bool make(const QByteArray& name)
    {
        const QByteArray path = m_folder + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        m_made << path;
        const bool written = ::write(fd, "text", 4) == 4;
        ::close(fd);
        return written;
    }

private:
    QByteArray m_folder;
    QList<QByteArray> m_made;
};

} // namespace TestFiles
