#pragma once

#include <QString>

// Which file a path names, whatever its spelling (links, "..", "./", a second hard link): the
// device and inode of an existing file, else its canonical folder followed by its name, so that
// two spellings of one file not made yet compare equal too.
struct PathIdentity
{
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // The canonical path when the file exists; else the canonical folder and the name (or the
    // cleaned absolute path when even the folder is missing).
    QString canonicalPath;

    static PathIdentity of(const QString& path);
    bool isNull() const { return canonicalPath.isEmpty(); }
    // Equal identities name one file; a null one is equal to none.
    bool operator==(const PathIdentity& other) const;
};
