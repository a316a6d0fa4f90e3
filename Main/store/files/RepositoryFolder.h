#pragma once

#include <QString>

class IStoreHost;

// A library names its repository folder in its own SetInfo row, and a library file may come from
// anywhere. The store creates and writes only into a folder below the data folder's
// "Repository/" or one that the user chose for a library in its settings.

// True when the store may create and write files in folder (below the host's or the standard
// data folder's "Repository/", or approved). "." and ".." and symbolic links are
// resolved before the comparison, so a folder cannot step out of an allowed root.
bool IsRepositoryFolderAllowed(const QString& folder, IStoreHost& host);

// Records folder as chosen by the user (the library settings call it when the user confirms a
// repository folder of their own). False when it cannot be recorded.
bool ApproveRepositoryFolder(const QString& folder);

// The path with "." and ".." removed and the longest existing leading part resolved through its
// symbolic links; always ends with "/". Empty for a relative or empty path.
QString ResolvedFolder(const QString& folder);
