#include "store/tables/RepositoryInfo.h"

#include "store/tables/LibraryContext.h"
#include "store/files/Path.h"
#include "store/files/RepositoryFolder.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool RepositoryInfo::SetFolder(const QString& text)
{
    folder = text;
    return true;
}

QString RepositoryInfo::MakeFileName(const QString& sourceName, int number) const
{
    if (number == -1) {
        CTFiles files(context);
        number = files.GetNextFileID();
    }
    const QString base = QString::asprintf("%06d_", number) + sourceName;

    // A library file may name any folder; only allowed ones are created and written.
    if (folder.isEmpty() || !IsRepositoryFolderAllowed(folder, *context->host) || !QDir().mkpath(folder))
        return QString();

    const QString first = AddTrailingBackslash(folder) + base;
    CPath parts(first);
    QString candidate = first;
    for (int n = 1; taken(candidate); ++n)
        candidate = parts.GetDriveDir() + parts.GetFileTitle() + QStringLiteral("(%1)").arg(n) +
                    parts.GetDotExtension();
    return candidate;
}
