#pragma once

#include <QString>

class IDocumentPropertyAccess;

// The stamp files kept beside a workspace copy: the copy's find record as it was when stamped
// (".fdt") and the six document texts read from it then (".pdt"). Both are named after the copy's
// whole file name, so the copies of "a.pdf" and "a.doc" never share a stamp.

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

enum class CopyChange
{
    Missing,   // there is no copy
    Unstamped, // the copy has no readable find stamp
    Unchanged, // the last-write time is the stamped one (or the stamp is cut short)
    Changed    // the last-write time differs from the stamped one, in either direction
};

QString FindStampPath(const QString& copyPath);
QString PropertyStampPath(const QString& copyPath);

// Reads only the file system, so the scan thread may call it.
CopyChange CompareCopyWithStamp(const QString& copyPath);
// The copy's 592-byte find record into its ".fdt"; false when the copy is missing or the stamp
// cannot be written. Thread-safe.
bool WriteFindStamp(const QString& copyPath);

// The copy's document texts, read as for adding a file (PDF files through the PDF component:
// user-interface thread only).
WorkspaceProperties ReadCopyProperties(const QString& copyPath, IDocumentPropertyAccess& properties);
bool WritePropertyStamp(const QString& copyPath, const WorkspaceProperties& properties);
// False (with the texts empty) when there is no readable property stamp.
bool ReadPropertyStamp(const QString& copyPath, WorkspaceProperties& properties);

// Both stamps for the copy; false when the copy is missing or its find stamp cannot be written.
bool WriteWorkspaceStamp(const QString& copyPath, IDocumentPropertyAccess& properties);
// Removes both stamps; a missing stamp is no failure.
void RemoveWorkspaceStamps(const QString& copyPath);
