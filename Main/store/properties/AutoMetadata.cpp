/*
 * Reads the running user's login name from the password database and derives folder names from a
 * file path relative to a list of special folders. FolderTags splits the text from
 * FolderBelowSpecialFolders into names and FolderSubject takes the last of them, so both follow
 * its stripping rules.
 */
#include "store/properties/AutoMetadata.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

QString LoginName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when no size limit is set, so 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, no entry for the uid, or an entry without a name all give the empty text.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

QString FolderBelowSpecialFolders(const QString& filePath, const QStringList& specialFolders)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    QString folder = filePath.left(slash + 1);
    // Every special folder ends with "/", so the prefix tests below match whole components.
    for (const QString& special : specialFolders) {
        if (folder.startsWith(special)) {
            // Later special folders are then tested against the already shortened text, not the
            // full folder.
            folder.remove(0, special.size());
        } else if (special.startsWith(folder)) {
            folder.clear(); // the file lies above a special folder
        }
    }
    return folder;
}

QStringList FolderTags(const QString& filePath, const QStringList& specialFolders)
{
    return FolderBelowSpecialFolders(filePath, specialFolders).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString FolderSubject(const QString& filePath, const QStringList& specialFolders)
{
    const QStringList names = FolderTags(filePath, specialFolders);
    return names.isEmpty() ? QString() : names.last();
}
