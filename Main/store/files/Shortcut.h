#pragma once

#include <QString>

// The target of a link file: a symbolic link (followed to its final target) or a freedesktop
// ".desktop" entry of Type=Link whose URL is a local file. The empty text when path is no link
// or its target does not exist, so that a broken link is taken as the file itself.
QString ResolveLinkTarget(const QString& path);
// Whether a file that is no symbolic link is read as a link file by its name (a ".desktop" entry).
bool IsDesktopEntryName(const QString& path);
