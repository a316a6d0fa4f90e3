#pragma once

#include "store/tables/DocumentTexts.h"

#include <QList>
#include <QString>

class FailureLog;
struct ScanEnvironment;
struct WatchedLibrary;

// One watched folder of one library, as a scan uses it: what to apply to the files it adds
// (the folder's collection and document texts), then where to look and how often.
struct CTWatchedFolder_Entry
{
    // Applied to every added file.
    int collection = -1; // linked when greater than 0
    // The folder's Use flags and texts; its own tags, ";"-separated, as texts.tags.
    DocumentTexts texts;

    int idWFolder = 0;
    int mode = 0; // the library's mode: 0 direct, else repository
    QString lib;  // the library file
    QString name;
    QString path; // the watched folder
    int includeSubfolders = 0;
    int frequency = 0; // scan class 0 to 3; other values are never scanned
    bool allFileType = false;

    // Scans the folder once and adds what is new to the library. The number of files added;
    // problems of the library are reported once and give 0.
    int ScanFolder(ScanEnvironment& environment) const;
};

// The watched folders of a recorded library, read from its WFolders rows with their tags.
// False (reported once) when the library cannot be opened or read, or is no library.
bool LoadWatchedFolderEntries(const WatchedLibrary& library, QList<CTWatchedFolder_Entry>& entries,
                              FailureLog& failures);
