#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;
struct zip;

// Writes a new zip archive: deflated entries, with a password the traditional PKWARE encryption
// that unzip and Python's zipfile read. Nothing appears at the path until Close succeeds.
class CZipWriter
{
public:
    CZipWriter();
    ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // Replaces an existing archive at Close. An empty password writes no encryption.
    bool Create(const QString& path, const QByteArray& password);
    // The file is read at Close; entry names use "/" (a "\" becomes "/").
    bool AddFile(const QString& entryName, const QString& sourcePath);
    // Writes the archive; progress gets the part done (0..1, or -1 when only asked whether to go on)
    // and answers false to stop (then nothing is written).
    bool Close(const std::function<bool(double)>& progress = {});
    // Drops everything added; nothing is written.
    void Discard();
    bool isOpen() const { return m_archive != nullptr; }
    QString errorText() const { return m_error; }

private:
    zip* m_archive = nullptr;
    QByteArray m_password;
    QString m_error;
    std::function<bool(double)> m_progress;
    // Snapshots of open databases, read at Close in their place.
    std::unique_ptr<QTemporaryDir> m_snapshots;
    int m_snapshotCount = 0;

    QString snapshotOf(const QString& database);
};
