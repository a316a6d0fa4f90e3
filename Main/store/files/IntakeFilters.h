#pragma once

#include <QString>

class IStoreHost;

// The filters that decide which found files enter a library.

// True when the file at path is to be imported under the host's "Ignore" options (read at each call,
// each on by default): temporary files ("~" names, ".tmp"), links (".lnk" and ".desktop"),
// names without extension, and files inside the system folders.
bool PassesIgnoreOptions(const QString& path, IStoreHost& host);

// The progress range of work whose number of steps is not known beforehand.
int GetProgressRangeMax();

// ".pdf" in any letter case.
bool HasPdfExtension(const QString& path);

// Exactly ".twk": a library file, which the interactive intake asks about first.
bool HasLibraryFileExtension(const QString& path);
