#include "store/tables/RepositoryInfo.h"

#include "store/files/Path.h"
#include "store/files/RepositoryFolder.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// A file or a link, also a dangling one: one lstat.
bool taken(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool RepositoryInfo::SetFolder(const QString& text)
{
    folder = text;
    return true;
}

QString RepositoryInfo::MakeFileName(const QString& sourceName, int number) const
{
    // A library file may name any folder; only allowed ones are created and written.
    if (folder.isEmpty() || !IsRepositoryFolderAllowed(folder, *context->host) || !QDir().mkpath(folder))
        return QString();
    return MakeFileNameInCheckedFolder(sourceName, number);
}

QString RepositoryInfo::MakeFileNameInCheckedFolder(const QString& sourceName, int number) const
{
    if (folder.isEmpty())
        return QString();
    if (number == -1) {
        CTFiles files(context);
        number = files.GetNextFileID();
    }
    const QString base = QString::asprintf("%06d_", number) + sourceName;
    const QString first = AddTrailingBackslash(folder) + base;
    CPath parts(first);
    QString candidate = first;
    for (int n = 1; taken(candidate); ++n)
        candidate = parts.GetDriveDir() + parts.GetFileTitle() + QStringLiteral("(%1)").arg(n) +
                    parts.GetDotExtension();
    return candidate;
}
