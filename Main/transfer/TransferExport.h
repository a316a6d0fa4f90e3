#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct LibraryContext;

// What an export did: the files it wrote and those it could not.
struct ExportReport
{
    // False when nothing could be written at all (no archive, no folder, a database error).
    bool ok = false;
    bool cancelled = false;
    int exported = 0;
    // "name: reason" of each file that was not exported.
    QStringList failed;
    QString error;
};

// A free-text library Name as one safe file name: no folder separators, not "." or "..", no
// control characters, at most 255 bytes (the extension kept); "未命名" when nothing is left.
QString SafeOutputName(const QString& name);

// The archive path with ".zip" appended unless it holds ".zip" (any letter case) after its first
// character.
QString ZipArchivePath(const QString& path);

// name, or "name (1).ext", "name (2).ext", ... while taken holds it; the result is added to taken.
QString UniqueName(const QString& name, QStringList& taken);

// The exports show their progress through the context's host; each runs as a job on a worker
// (StoreJob) with a connection of its own when it can, so that the windows go on meanwhile.

// Copies the files (by id, in that order) into folder (made when missing), each under its safe
// Name, replacing a file of that name; the library's properties are written into the copies,
// never into the sources.
ExportReport ExportSelectionToFolder(LibraryContext& context, const QList<int>& fileIds,
                                     const QString& folder);

// Writes the files into a new archive at archivePath (".zip" added as ZipArchivePath says), each at
// the root under its safe Name; a repeated name gets " (1)" and so on. A cancelled run writes
// no archive when deleteOnCancel, else the entries added so far.
ExportReport ExportSelectionToZip(LibraryContext& context, const QList<int>& fileIds,
                                  const QString& archivePath, const QByteArray& password,
                                  bool deleteOnCancel);

// The library archive: each of the files (by id) under "<guid>/<Name>" and, at the root under the
// library's file name, a snapshot of the database in which each of their rows' Path is that
// entry's name; the other rows keep their paths. workFolder receives the snapshot for the time of
// the export. An existing archive is never replaced.
ExportReport ExportLibraryFilesToZip(LibraryContext& context, const QList<int>& fileIds,
                                     const QString& archivePath, const QString& workFolder,
                                     const QByteArray& password);
