#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class IStoreHost;

// The entry names are read and checked by the transfer area's extractor.
#include "transfer/ZipExtractor.h"

// Unpacks a library archive into a folder and prepares its library for opening: the library's
// relative file paths get the folder in front, and rows whose paths would then not lie below the
// folder (absolute ones, ones that climb out) are taken out and reported. Entries that would land
// outside the folder (a "..", an absolute name, a symbolic link) are refused and reported. The
// archive is unpacked and its library prepared in a private folder first: an archive without a
// library, one that does not fit on the disk or whose library cannot be read or prepared writes
// nothing and says so. When the library is ready, its
// path is left in libraryToOpen (the caller opens it); otherwise that stays empty. Returns false
// when the library could not be prepared. Questions and reports go to the host. No file that
// refusal names a reason for is replaced: the library's (nothing is imported then, and the reason
// is shown) or any other (it is kept and named); unset, ProtectedFileRefusal is asked.
using WriteRefusal = std::function<QString(const QString& path)>;
bool ImportLibraryFromZip(const QString& destinationFolder, const QString& archivePath,
                          const QByteArray& password, QString* libraryToOpen, IStoreHost& host,
                          const WriteRefusal& refusal = {});
