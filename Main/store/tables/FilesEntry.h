#pragma once

#include <QString>
#include <QtGlobal>

// One row of the file list: the library document's array holds one per listed file, in list
// order. Only idFile and the two joined texts are known after a reload; the rest is filled when
// the row is first shown. The texts made from numbers (size, dates, type, attributes) are made
// as they are shown: a large list then fills fewer bytes before its first screen.
struct _CTFiles_Entry
{
    bool loaded = false;
    bool checkedOut = false;
    // The Files row has been read into this entry at least once.
    bool rowRead = false;
    // The row's picture has been made (an icon, or a thumbnail in the thumbnails view); -1 when not.
    int imageIndex = -1;
    int idFile = 0;
    QString Path;
    QString Name;
    QString Title;
    QString Subject;
    QString Author;
    QString Category;
    QString Comments;
    // As stored in the Files row: UTF FILETIME halves, the attributes word and the size.
    quint32 attributes = 0;
    quint32 createdLo = 0, createdHi = 0;
    quint32 accessedLo = 0, accessedHi = 0;
    quint32 modifiedLo = 0, modifiedHi = 0;
    quint32 sizeHi = 0, sizeLo = 0;
    // Local wall-clock time in the FILETIME form (not UTC).
    quint32 addedLo = 0, addedHi = 0;
    // The TarnFlags word; 1 means the file was missing on disk.
    quint32 missingFlag = 0;
    int extensionId = -1;
    QString tagsText;
    QString collectionsText;
};
