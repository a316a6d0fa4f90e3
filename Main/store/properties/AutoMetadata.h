#pragma once

#include <QString>
#include <QStringList>

// The pieces of the automatic metadata that depend on nothing but the path and the user.

// The login name of the user running the program; empty when it cannot be had.
QString LoginName();

// The folder part of filePath (ending with "/") with the leading special folder removed: a
// file in ~/Documents/a/b/ gives "a/b/". A file in a folder that holds a special folder (such
// as /home/) gives the empty text; a file under no special folder keeps its whole folder.
QString FolderBelowSpecialFolders(const QString& filePath, const QStringList& specialFolders);

// The folder names of FolderBelowSpecialFolders, outermost first.
QStringList FolderTags(const QString& filePath, const QStringList& specialFolders);

// The innermost folder name of FolderBelowSpecialFolders; empty when there is none.
QString FolderSubject(const QString& filePath, const QStringList& specialFolders);
