#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

// Writes a new zip archive: deflated entries, with a password the traditional PKWARE encryption
// that unzip and Python's zipfile read. Nothing appears at the path until Close succeeds.
class ZipWriter
{
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Replaces an existing archive at Close. An empty password writes no encryption.
    bool Create(const QString& path, const QByteArray& password);
    enum class AddResult
    {
        Added,
        Unreadable, // missing, not a file, or no permission to read it
        Refused,    // the name does not fit, or an open database's snapshot failed
    };
    // The file is read at Close; entry names use "/" (a "\" becomes "/").
    bool AddFile(const QString& entryName, const QString& sourcePath);
    AddResult AddFileChecked(const QString& entryName, const QString& sourcePath);
    // Writes the archive; progress gets the part done (0..1, or -1 when only asked whether to go on)
    // and answers false to stop (then nothing is written).
    bool Close(const std::function<bool(double)>& progress = {});
    // Drops everything added; nothing is written.
    void Discard();
    bool isOpen() const { return m_open; }
    // Threads that read and compress entries during Close; 0 chooses by the cores, 1 does it all on
    // the calling thread. The archive comes out the same with any count.
    void setCompressionThreads(int count) { m_threads = count; }
    QString errorText() const { return m_error; }

private:
    struct Entry
    {
        QByteArray name;
        QString source;
    };

    bool m_open = false;
    QString m_path;
    QByteArray m_password;
    QList<Entry> m_entries;
    QString m_error;
    int m_threads = 0;
    // Snapshots of open databases, read at Close in their place.
    std::unique_ptr<QTemporaryDir> m_snapshots;
    int m_snapshotCount = 0;

    QString snapshotOf(const QString& database);
};
