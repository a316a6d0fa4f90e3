#pragma once

#include <QString>

struct LibraryContext;

// Why folder may not be watched for the library: it is, lies inside or contains the library's
// repository, its workspace or the program's data folder (the assistant would add the library's
// own copies again and again). Empty when it may be watched.
QString WatchedFolderConflict(const QString& folder, LibraryContext& context, const QString& dataFolder);

// True when a is b, lies inside b or contains b (after resolving links and "..").
bool FoldersOverlap(const QString& a, const QString& b);
