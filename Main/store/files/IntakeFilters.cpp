#include "store/files/IntakeFilters.h"

#include "store/files/SpecialFolders.h"
#include "store/host/StoreHost.h"

namespace {

bool optionOn(IStoreHost& host, const char* key)
{
    return host.option(QString::fromLatin1(key), 1).toInt() != 0;
}

} // namespace

IgnoreOptions IgnoreOptions::Read(IStoreHost& host)
{
    IgnoreOptions options;
    options.tmpFiles = optionOn(host, "IgnoreTmpFiles");
    options.lnkFiles = optionOn(host, "IgnoreLnkFiles");
    options.noExtFiles = optionOn(host, "IgnoreNoExtFiles");
    options.winFiles = optionOn(host, "IgnoreWinFiles");
    return options;
}

bool PassesIgnoreOptions(const QString& path, IStoreHost& host)
{
    return PassesIgnoreOptions(path, IgnoreOptions::Read(host));
}

bool PassesIgnoreOptions(const QString& path, const IgnoreOptions& options)
{
    if (path.isEmpty())
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString name = path.mid(slash + 1).toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);

    if (options.tmpFiles && (name.startsWith(QLatin1Char('~')) || extension == QLatin1String("tmp")))
        return false;
    if (options.lnkFiles && (extension == QLatin1String("lnk") || extension == QLatin1String("desktop")))
        return false;
    if (options.noExtFiles && extension.isEmpty())
        return false;
    if (options.winFiles) {
        for (const QString& folder : SystemFolders()) {
            if (IsInsideFolder(path, folder))
                return false;
        }
    }
    return true;
}

int GetProgressRangeMax()
{
    return 100;
}

bool HasPdfExtension(const QString& path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) &&
           path.lastIndexOf(QLatin1Char('/')) < path.size() - 5;
}

bool HasLibraryFileExtension(const QString& path)
{
    return path.endsWith(QLatin1String(".twk")) && path.lastIndexOf(QLatin1Char('/')) < path.size() - 5;
}
