#include "store/files/FolderBounds.h"

#include <QFileInfo>

FolderBounds::FolderBounds(const QString& folder, bool subfolders)
    : m_root(QFileInfo(folder).canonicalFilePath()), m_subfolders(subfolders)
{
    if (!m_root.isEmpty() && !m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

bool FolderBounds::takesLink(const QString& path)
{
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    const QString real = target.filePath();
    if (real.isEmpty())
        return false; // dangling, or a loop of links
    const bool isRoot = real + QLatin1Char('/') == m_root;
    if (m_root.isEmpty() || (!isRoot && !real.startsWith(m_root))) {
        if (!m_outside.contains(path))
            m_outside << path;
        return false;
    }
    if (isRoot || target.isDir())
        return false;
    // A file of the folder itself, or of a sub-folder the walk enters, is met by its own path.
    const bool inSubfolder = real.indexOf(QLatin1Char('/'), m_root.size()) >= 0;
    if (m_subfolders || !inSubfolder)
        return false;
    if (m_taken.contains(real))
        return false;
    m_taken.insert(real);
    return true;
}
