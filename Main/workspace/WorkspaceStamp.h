#pragma once

#include <QString>

class IDocumentPropertyAccess;

// The stamp files kept beside a workspace copy: the copy's find record as it was when stamped
// (".fdt") and the six document texts read from it then (".pdt"). Both are named after the copy's
// whole file name, so the copies of "a.pdf" and "a.doc" never share a stamp. After its 592-byte
// record the ".fdt" names who the copy belongs to; a file the workspace did not stamp for this
// library and this row is none of its copies.

struct WorkspaceProperties
{
    QString title;
    QString author;
    QString subject;
    QString category;
    QString tags;
    QString comments;

    friend bool operator==(const WorkspaceProperties&, const WorkspaceProperties&) = default;
};

// Which file a path names now: its inode and its birth time (nanoseconds, 0 where the file
// system keeps none).
struct FileOrigin
{
    quint64 inode = 0;
    qint64 birth = 0;

    friend bool operator==(const FileOrigin&, const FileOrigin&) = default;
};

// A library as its copies' stamps name it.
struct LibraryIdentity
{
    QString path; // canonical
    FileOrigin file;
};

// The library file at path (absolute when it cannot be resolved).
LibraryIdentity IdentifyLibrary(const QString& libraryPath);
// Where the file system keeps birth times, the very file, wherever it was moved to on that file
// system (a copy of it is another library); elsewhere, the same place.
bool IsSameLibrary(const LibraryIdentity& stamped, const LibraryIdentity& current);

// Whose copy a stamp is: the library, the row, and the name of the row's repository file.
struct CopyOwner
{
    LibraryIdentity library;
    int idFile = 0;
    QString source;
};

enum class CopyChange
{
    Missing,   // there is no copy (or a symbolic link, never one of ours)
    Foreign,   // no stamp, or the stamp is another library's or another row's
    Legacy,    // a stamp of the find record alone, written before stamps named their owner
    Unchanged, // the stamped file with the stamped last-write time
    Changed,   // the stamped file with another last-write time
    Replaced   // stamped for this owner, but another file now has the copy's name
};

QString FindStampPath(const QString& copyPath);
QString PropertyStampPath(const QString& copyPath);

// Reads only the file system, so the scan thread may call it. An empty owner.source matches any
// repository file name (the scan knows only the id a name starts with).
CopyChange CompareCopyWithStamp(const QString& copyPath, const CopyOwner& owner);
// Whether the ".fdt" beside copyPath, with or without its copy, was written for owner (an older
// stamp of the record alone too, with acceptLegacy).
bool StampBelongsTo(const QString& copyPath, const CopyOwner& owner, bool acceptLegacy);
// The copy's 592-byte find record and its owner into its ".fdt"; false when the copy is missing or
// a symbolic link, or the stamp cannot be written. Thread-safe.
bool WriteFindStamp(const QString& copyPath, const CopyOwner& owner);
// An older stamp of the find record alone gains its owner; its record stays, so a change made
// before stays a change.
bool AdoptLegacyStamp(const QString& copyPath, const CopyOwner& owner);

// The copy's document texts, read as for adding a file (PDF files through the PDF component:
// user-interface thread only). None of a database this process holds.
WorkspaceProperties ReadCopyProperties(const QString& copyPath, IDocumentPropertyAccess& properties);
bool WritePropertyStamp(const QString& copyPath, const WorkspaceProperties& properties);
// False (with the texts empty) when there is no readable property stamp.
bool ReadPropertyStamp(const QString& copyPath, WorkspaceProperties& properties);

// Both stamps for the copy; false when the copy is missing or its find stamp cannot be written.
bool WriteWorkspaceStamp(const QString& copyPath, const CopyOwner& owner,
                         IDocumentPropertyAccess& properties);
// Removes both stamps; a missing stamp is no failure.
void RemoveWorkspaceStamps(const QString& copyPath);
