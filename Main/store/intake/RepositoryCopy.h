#pragma once

#include <QString>

#include <functional>

// Copies a source file into the repository under a name that no other process can take at the
// same time: each candidate from nextName is created exclusively (O_EXCL), and a name that
// already exists moves on to the next candidate. The copy keeps the source's modification time.
// Returns the path of the copy, or the empty text when the copy failed; a failed copy leaves no
// file behind.
QString CopyIntoRepository(const QString& source, const std::function<QString()>& nextName);
