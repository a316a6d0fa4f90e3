#pragma once

#include <QString>
#include <QStringList>

// The user's special folders, standing in for the shell's CSIDL list: the XDG user folders,
// the XDG data, configuration and cache folders, the system folders and the home folder. Every
// path ends with "/". Nested folders come before the folders that hold them (Desktop and
// Documents before home), because the automatic folder tags strip the first match.
QStringList StandardSpecialFolders();

// The folders that stand in for the Windows and Program Files folders of the ignore filter.
QStringList SystemFolders();

// Fills list with StandardSpecialFolders when it is still empty; a filled list is kept.
void LoadSpecialFolders(QStringList& list);

// True when path lies inside folder, compared by whole path components ("/a/b" is not
// inside "/a/bc"); a folder is not inside itself.
bool IsInsideFolder(const QString& path, const QString& folder);
