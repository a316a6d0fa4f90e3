#pragma once

#include "transfer/ZipExtractor.h"

#include <QtPlugin>

#include <memory>

// What ReadZipEntries and ExtractZip ask of libzip: the stored entries of an archive and the
// writing of one entry's bytes. The main program reaches it as the plugin
// libpellam_zipreading.so, loaded on the first import, so that libzip with libcrypto is not
// loaded at its start; the names' decoding and safety, the size check and the folders are the
// program's own (ZipArchiveReading.cpp).

// One entry as stored.
struct ZipStoredEntry
{
    QByteArray rawName;
    bool flaggedUtf8 = false; // the name is flagged as UTF-8
    quint64 size = 0;         // declared, uncompressed
    bool special = false;     // a unix link, device or pipe
};

struct ZipEntryWrite
{
    ZipEntryFault fault = ZipEntryFault::None;
    bool fatal = false; // the disk is full or failed: no later entry can be written
};

class IZipArchive
{
public:
    virtual ~IZipArchive() = default;
    virtual QList<ZipStoredEntry> entries() = 0;
    virtual void setPassword(const QByteArray& password) = 0;
    // Writes entry index to the new file target (never through a link); more bytes than
    // declaredSize are refused as damage. A failed or partial file is removed again.
    virtual ZipEntryWrite write(int index, quint64 declaredSize, const QString& target) = 0;
};

class IZipReading
{
public:
    virtual ~IZipReading() = default;
    // The archive at path, or null when it cannot be read (missing, not a zip, truncated).
    virtual std::unique_ptr<IZipArchive> open(const QString& archivePath) = 0;
};
#define PELLAM_ZIP_READING_IID "com.pellam.Document.ZipReading/1"
Q_DECLARE_INTERFACE(IZipReading, PELLAM_ZIP_READING_IID)
