/*
 * Decides by name and path whether a found file enters a library, reading the four Ignore options
 * from the host, and offers small extension checks. IgnoredBecause tests the options in a fixed
 * order and returns the first reason met, so PassesIgnoreOptions is true exactly when that reason
 * is empty.
 */
#include "store/files/IntakeFilters.h"

#include "store/files/SpecialFolders.h"
#include "store/host/StoreHost.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("IntakeFilters", text);
}

bool optionOn(IStoreHost& host, const char* key)
{
    // A missing option reads as 1, so each Ignore option is on unless the host stores 0.
    return host.option(QString::fromLatin1(key), 1).toInt() != 0;
}

} // namespace

bool IsTemporaryFileName(const QString& path)
{
    // Lower-cased, so "REPORT.TMP" and "~Draft.docx" both count.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    if (name.startsWith(QLatin1Char('~')) || name.endsWith(QLatin1Char('~')) ||
        extension == QLatin1String("tmp"))
        return true;
    // For example ".~lock.report.odt#".
    if (name.startsWith(QLatin1String(".~lock.")) && name.endsWith(QLatin1Char('#')))
        return true;
    if (name.startsWith(QLatin1String(".goutputstream-")) || name.startsWith(QLatin1String(".#")))
        return true;
    // ".report.txt.swp" has extension "swp" and counts; "notes.swp", with no leading dot, does
    // not.
    return name.startsWith(QLatin1Char('.')) &&
           (extension == QLatin1String("swp") || extension == QLatin1String("swx"));
}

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
    return IgnoredBecause(path, options).isEmpty();
}

QString IgnoredBecause(const QString& path, const IgnoreOptions& options)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path without "/" is refused before any option is looked at, so "report.pdf" is ignored
    // even with every option off.
    if (path.isEmpty() || slash < 0)
        return tr("路径无效");
    const QString name = path.mid(slash + 1).toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);

    // Given the lower-cased name rather than the path, IsTemporaryFileName gives the same answer,
    // as it reads only the last part.
    if (options.tmpFiles && IsTemporaryFileName(name))
        return tr("按选项忽略临时文件");
    if (options.lnkFiles && (extension == QLatin1String("lnk") || extension == QLatin1String("desktop")))
        return tr("按选项忽略快捷方式");
    if (options.noExtFiles && extension.isEmpty())
        return tr("按选项忽略没有扩展名的文件");
    if (options.winFiles) {
        for (const QString& folder : SystemFolders()) {
            if (IsInsideFolder(path, folder))
                return tr("按选项忽略系统文件夹中的文件");
        }
    }
    return QString();
}

int GetProgressRangeMax()
{
    return 100;
}

bool HasPdfExtension(const QString& path)
{
    // The slash test needs at least one character before ".pdf" in the last name: "/a/.pdf" has
    // its slash at size minus 5 and fails.
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) &&
           path.lastIndexOf(QLatin1Char('/')) < path.size() - 5;
}

bool HasLibraryFileExtension(const QString& path)
{
    // Case-sensitive, unlike HasPdfExtension: "Lib.TWK" is no library file.
    return path.endsWith(QLatin1String(".twk")) && path.lastIndexOf(QLatin1Char('/')) < path.size() - 5;
}
