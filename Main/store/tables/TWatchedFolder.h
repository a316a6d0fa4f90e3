#pragma once

#include "store/tables/DBTable.h"
#include "store/tables/DocumentTexts.h"

#include <QList>
#include <QString>

// The WFolders table: a folder whose new files the assistant adds to the library, with the file
// types, collection, tags and document properties they get. Types and tags are link rows.
class CTWatchedFolder : public CDBTable
{
public:
    explicit CTWatchedFolder(CLibraryDatabase* database);

    bool LoadRow() override;

    bool SelectAll();
    bool SelectByID(int id);
    // Stores the members as a new folder (id 0 or less; the id becomes the largest stored id plus
    // 1) or over the existing one, and links exactly the given types and tags (either may be
    // absent). All or nothing: a failure keeps the stored folder as it was.
    bool Save(const QList<int>* typeIds, const QList<int>* tagIds);
    // The folder and its link rows.
    bool DeleteByID(int id);

    int id = 0;
    // Always stored empty.
    QString Name;
    QString Path;
    bool IncludeSubfolders = false;
    // True: every file type; false: only the linked ones.
    bool AllFileType = false;
    // 0: none.
    int collectionId = 0;
    // Index of the scan interval.
    int Frequency = 0;
    // The Use flags and texts of the row; tags are the linked rows, so texts.tags stays empty.
    DocumentTexts texts;

private:
    bool store(const QList<int>* typeIds, const QList<int>* tagIds);
};

// A folder that waits for the user's confirmation keeps its interval as -1 - interval. The
// assistant scans only the intervals 0 to 3, so such a folder is never scanned, also by a program
// that does not know of the pause.
inline int PausedWatchFrequency(int frequency)
{
    return frequency >= 0 ? -1 - frequency : frequency;
}
inline bool IsPausedWatchFrequency(int stored)
{
    return stored < 0;
}
// The interval a paused folder had (a stored interval as it is).
inline int UnpausedWatchFrequency(int stored)
{
    return stored < 0 ? -1 - stored : stored;
}
