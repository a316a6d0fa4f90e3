/*
 * Decides where the store may create and write repository files, and records the folders the user
 * approved. ResolvedFolder puts every path into one canonical form first, so the checks against
 * the host's and the standard data folder's "Repository/" roots and against the approved list
 * compare like with like. The approved list is a UTF-8 text file with one folder per line in the
 * standard data folder. ApproveRepositoryFolder rewrites that file whole.
 */
#include "store/files/RepositoryFolder.h"

#include "store/files/DataFolder.h"
#include "store/files/SpecialFolders.h"
#include "store/host/StoreHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

const QString kApprovedListName = QStringLiteral("RepositoryFolders.list");

// Both programs share the user's XDG data folder, whatever root their hosts use otherwise.
QString approvedListPath()
{
    const QString folder = StandardDataFolder();
    return folder.isEmpty() ? QString() : folder + kApprovedListName;
}

// Reads the approved list. A missing or unreadable file, including one with an empty path, gives
// an empty list, and blank lines are dropped.
QStringList approvedFolders()
{
    QStringList folders;
    QFile file(approvedListPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return folders;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty())
            folders << line;
    }
    return folders;
}

// Unlike a repository root, an approved folder allows itself as well as anything below it. An
// empty root, which comes from a path that did not resolve, matches nothing.
bool isAtOrBelow(const QString& folder, const QString& root)
{
    return !root.isEmpty() && (folder == root || IsInsideFolder(folder, root));
}

} // namespace

QString ResolvedFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    QString clean = QDir::cleanPath(folder);
    QString existing = clean;
    QString rest;
    // Walks up to the longest leading part that exists and collects the missing tail in rest. For
    // "/home/u/new/lib" where only "/home/u" exists, existing ends as "/home/u" and rest as
    // "/new/lib".
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        // A slash at index 0 means the parent is the root folder itself.
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    // canonicalFilePath resolves symbolic links and gives empty text on failure, in which case the
    // unresolved prefix is kept.
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = existing;
    resolved = QDir::cleanPath(resolved + rest);
    if (!resolved.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}

bool IsRepositoryFolderAllowed(const QString& folder, IStoreHost& host)
{
    const QString resolved = ResolvedFolder(folder);
    if (resolved.isEmpty())
        return false;
    QStringList roots;
    roots << GetAppDataFolder(host, QStringLiteral("Repository/"))
          << StandardDataFolder(QStringLiteral("Repository/"));
    for (const QString& root : std::as_const(roots)) {
        const QString resolvedRoot = ResolvedFolder(root);
        // The root itself holds the libraries' folders; only a folder below it is a repository.
        if (!resolvedRoot.isEmpty() && IsInsideFolder(resolved, resolvedRoot))
            return true;
    }
    // Each approved entry is resolved again at check time, so a symbolic link changed after
    // approval is followed as it stands now.
    for (const QString& approved : approvedFolders()) {
        if (isAtOrBelow(resolved, ResolvedFolder(approved)))
            return true;
    }
    return false;
}

bool ApproveRepositoryFolder(const QString& folder)
{
    const QString resolved = ResolvedFolder(folder);
    const QString listPath = approvedListPath();
    if (resolved.isEmpty() || listPath.isEmpty())
        return false;
    QStringList folders = approvedFolders();
    // A folder whose resolved text is already listed counts as recorded, and the file is not
    // rewritten.
    if (folders.contains(resolved))
        return true;
    folders << resolved;
    QSaveFile file(listPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the old list in place.
    file.write(folders.join(QLatin1Char('\n')).toUtf8() + '\n');
    return file.commit();
}
