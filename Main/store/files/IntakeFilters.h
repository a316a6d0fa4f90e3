#pragma once

#include <QString>

class IStoreHost;

// The filters that decide which found files enter a library.

// The host's "Ignore" options, each on by default: temporary files ("~" names, ".tmp", the desktop
// editors' lock, backup and half-saved files), links
// (".lnk" and ".desktop"), names without extension, and files inside the system folders.
struct IgnoreOptions
{
    bool tmpFiles = true;
    bool lnkFiles = true;
    bool noExtFiles = true;
    bool winFiles = true;

    // Read once, for a run over many files.
    static IgnoreOptions Read(IStoreHost& host);
};

// True when the file at path is to be imported under those options.
bool PassesIgnoreOptions(const QString& path, const IgnoreOptions& options);
// Why the file at path is not imported under those options (the user's text), or the empty text
// when it is.
QString IgnoredBecause(const QString& path, const IgnoreOptions& options);
// The same with the options read from the host at this call.
bool PassesIgnoreOptions(const QString& path, IStoreHost& host);

// Windows' temporary names ("~" names, ".tmp") and the lock, backup and half-saved files of the
// Linux desktop's editors (LibreOffice, Vim, Emacs, GIO), which come and go beside the documents
// they belong to. By the file's name only.
bool IsTemporaryFileName(const QString& path);

// The progress range of work whose number of steps is not known beforehand.
int GetProgressRangeMax();

// ".pdf" in any letter case.
bool HasPdfExtension(const QString& path);

// Exactly ".twk": a library file, which the interactive intake asks about first.
bool HasLibraryFileExtension(const QString& path);
