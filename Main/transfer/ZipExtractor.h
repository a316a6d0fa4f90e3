#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Reading zip archives that come from outside: every entry lands inside the extraction folder or
// nowhere, sizes are checked before anything is written, and every entry that could not be taken
// is reported with its reason.

enum class ZipEntryFault
{
    None,
    UnsafeName,    // "..", an absolute name, a drive, an empty name
    NameTooLong,   // a component or the whole target longer than the file system takes
    SpecialFile,   // a symbolic link, device or pipe
    NeedsPassword, // encrypted, and no password was given
    WrongPassword,
    Unsupported, // compression or encryption method the reader does not know
    BadChecksum,
    Damaged, // truncated or inconsistent data
    WriteFailed,
    NoSpace,
    Cancelled,
};

// One entry of an archive as the reader sees it before extraction.
struct ZipEntryInfo
{
    int index = -1;
    // The decoded stored name and, when it may be extracted, the "/" separated relative target.
    QString name;
    QString relativePath;
    quint64 size = 0;
    bool folder = false;
    ZipEntryFault fault = ZipEntryFault::None;
};

struct ZipEntryReport
{
    QString name;
    ZipEntryFault fault = ZipEntryFault::None;
};

struct ZipExtraction
{
    // False when the archive itself could not be read (missing, not a zip, truncated).
    bool opened = false;
    // True when the run stopped before the end: no space, a write error or the user's cancel.
    bool stopped = false;
    // Absolute paths of the files written, in the order written (the archive's, unless
    // ZipExtractOptions::first chose entries to go first).
    QStringList files;
    // Every entry that was not extracted, and why.
    QList<ZipEntryReport> skipped;

    bool complete() const { return opened && !stopped && skipped.isEmpty(); }
};

struct ZipExtractOptions
{
    // Entries for which this answers false are left out without a report.
    std::function<bool(const ZipEntryInfo&)> accept;
    // Called before each entry; false asks to stop.
    std::function<bool(int done, const QString& name)> progress;
    // Entries for which this answers true are written before the others (in archive order among
    // themselves); then afterFirst is called, unless the run has stopped.
    std::function<bool(const ZipEntryInfo&)> first;
    std::function<void()> afterFirst;
    // Test seam: the free space of the extraction folder's file system; the real one when empty.
    std::function<qint64(const QString& folder)> freeSpace;
};

// The entry name as a relative path below the destination ("/" separated, no "." or ".."
// components), or an empty text when the entry must not be extracted.
QString SafeArchiveEntryPath(const QString& storedName);

// The text of a raw entry name: UTF-8 when the archive flags it so, else as DecodeUnmarkedText
// reads it (Windows tools store CP936, those of Linux and macOS UTF-8, both without the flag).
QString DecodeArchiveEntryName(const QByteArray& raw, bool flaggedUtf8);

// The entries of an archive; false when it cannot be read.
bool ReadZipEntries(const QString& archivePath, QList<ZipEntryInfo>& entries);

// Extracts the archive below folder, which should be a fresh folder of the caller's own (see
// MakePrivateFolder). Before the first byte is written, the declared sizes of the accepted entries
// are checked against the free space: when they do not fit, nothing is written.
ZipExtraction ExtractZip(const QString& archivePath, const QByteArray& password, const QString& folder,
                         const ZipExtractOptions& options = {});

// A new folder below parent that only this user may enter ("<prefix>XXXXXX"); empty on failure.
QString MakePrivateFolder(const QString& parent, const QString& prefix);

// Removes the folder and everything below it, also what lies deeper than a path can name.
bool RemoveFolderTree(const QString& folder);

// Removes the empty folders below folder (folder itself stays).
void RemoveEmptyFolders(const QString& folder);

// The user's text for a fault.
QString ZipFaultText(ZipEntryFault fault);

// A message that lists the skipped entries (the first ones, with the count of the rest).
QString DescribeSkippedEntries(const QList<ZipEntryReport>& skipped);

// The password as the archive stores it: UTF-8 bytes (ASCII passwords are the same in every code
// page).
QByteArray ZipPasswordBytes(const QString& password);
