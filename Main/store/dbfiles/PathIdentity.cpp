/*
 * Builds a PathIdentity from stat and QFileInfo. An existing file gets its device, inode and
 * canonical path; any other path is rebuilt from its canonical folder. Comparison uses device and
 * inode when both files exist, canonical paths otherwise, and never matches a null identity.
 */
#include "store/dbfiles/PathIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

PathIdentity PathIdentity::of(const QString& path)
{
    PathIdentity identity;
    if (path.isEmpty())
        return identity;
    const QFileInfo info(path);
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        identity.exists = true;
        identity.device = static_cast<unsigned long long>(st.st_dev);
        identity.inode = static_cast<unsigned long long>(st.st_ino);
        identity.canonicalPath = info.canonicalFilePath();
    }
    // Also reached when stat succeeds but canonicalFilePath is empty. Example:
    // "/tmp/../tmp/new.db", not made yet, gives "/tmp/new.db".
    if (identity.canonicalPath.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        identity.canonicalPath = folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                                  : QDir(folder).filePath(info.fileName());
    }
    return identity;
}

bool PathIdentity::operator==(const PathIdentity& other) const
{
    if (isNull() || other.isNull())
        return false;
    if (exists && other.exists)
        return device == other.device && inode == other.inode;
    // An existing path and a missing one never compare equal, even when their text is the same.
    return exists == other.exists && canonicalPath == other.canonicalPath;
}
