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
    QString candidate = FileNameCandidate(sourceName, number, 0);
    for (int n = 1; taken(candidate); ++n)
        candidate = FileNameCandidate(sourceName, number, n);
    return candidate;
}

QString RepositoryInfo::FileNameCandidate(const QString& sourceName, int number, int counter) const
{
    if (folder.isEmpty())
        return QString();
    const QString first = AddTrailingBackslash(folder) + QString::asprintf("%06d_", number) + sourceName;
    if (counter <= 0)
        return first;
    const CPath parts(first);
    return parts.GetDriveDir() + parts.GetFileTitle() + QStringLiteral("(%1)").arg(counter) +
           parts.GetDotExtension();
}
