#pragma once

#include <QByteArray>
#include <QString>

// Unpacks a library archive into a folder and prepares its library for opening: the library's
// relative file paths get the folder in front. Entries that would land outside the folder (a
// "..", an absolute name, a symbolic link) are refused. When the archive holds a library and it
// is ready, its path is left in libraryToOpen (the caller opens it); otherwise that stays empty.
// Returns false when the library could not be prepared.
bool ImportLibraryFromZip(const QString& destinationFolder, const QString& archivePath,
                          const QByteArray& password, QString* libraryToOpen);

// The entry name as a relative path below the destination ("/" separated, no "." or ".."
// components), or an empty text when the entry must not be extracted.
QString SafeArchiveEntryPath(const QString& storedName);

// The text of a raw entry name: UTF-8 when the archive flags it so (or it is plain ASCII),
// else CP936.
QString DecodeArchiveEntryName(const QByteArray& raw, bool flaggedUtf8);
