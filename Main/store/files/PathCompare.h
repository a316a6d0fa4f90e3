#pragma once

#include <QString>

// The one comparison of file paths: exact, letter case significant, since Linux file systems
// tell "A.pdf" and "a.pdf" apart.
bool SamePath(const QString& a, const QString& b);
