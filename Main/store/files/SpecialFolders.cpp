#include "store/files/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString withSlash(QString path)
{
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QStringList SystemFolders()
{
    return {QStringLiteral("/usr/"), QStringLiteral("/opt/"), QStringLiteral("/etc/")};
}

QStringList StandardSpecialFolders()
{
    using SP = QStandardPaths;
    const QString home = withSlash(QDir::homePath());
    QStringList list;
    auto add = [&](const QString& path) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            return;
        const QString folder = withSlash(path);
        // An XDG user folder set to the home folder itself would hide every deeper match; home
        // comes last.
        if (folder == QStringLiteral("/") || folder == home || list.contains(folder))
            return;
        list << folder;
    };
    // The CSIDL order: desktop, documents, music, videos, templates, application data, local
    // application data, the Windows folder, program files, pictures, and then the profile.
    for (auto location : {SP::DesktopLocation, SP::DocumentsLocation, SP::MusicLocation, SP::MoviesLocation,
                          SP::TemplatesLocation, SP::GenericDataLocation, SP::GenericConfigLocation,
                          SP::GenericCacheLocation})
        add(SP::writableLocation(location));
    for (const QString& folder : SystemFolders())
        add(folder);
    for (auto location : {SP::PicturesLocation, SP::DownloadLocation, SP::PublicShareLocation})
        add(SP::writableLocation(location));
    list << home;
    return list;
}

void LoadSpecialFolders(QStringList& list)
{
    if (list.isEmpty())
        list = StandardSpecialFolders();
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}
