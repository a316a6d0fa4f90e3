/*
 * Decides whether a folder may be watched by testing it against the library's repository (skipped
 * in Direct mode), its workspace and the given data folder, in that order. The first overlap
 * returns a translated message naming the other folder; no overlap returns an empty string. Paths
 * are resolved and end in a slash, so an overlap is a prefix test in either direction.
 */
#include "transfer/watchedfolders/WatchedFolderRules.h"

#include "store/host/StoreError.h"
#include "store/schema/SetInfo.h"
#include "store/tables/LibraryContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Resolved(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a folder not yet created still
    // compares by its cleaned absolute path.
    QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    // Without the slash "/a/b" would count as inside "/a/bc"; as "/a/b/" and "/a/bc/" neither is a
    // prefix of the other.
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

QString Setting(LibraryContext& context, const char* name)
{
    QString value;
    // No database gives an empty value, which FoldersOverlap never counts as an overlap.
    if (!context.database)
        return value;
    try {
        GetLibrarySetting(*context.database, QString::fromLatin1(name), value);
    } catch (const StoreError&) {
        // A failed read also counts as an unset setting, so it blocks nothing.
        value.clear();
    }
    return value;
}

} // namespace

bool FoldersOverlap(const QString& a, const QString& b)
{
    // A blank side never overlaps, so unset settings pass.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    const QString first = Resolved(a);
    const QString second = Resolved(b);
    return first.startsWith(second) || second.startsWith(first);
}

QString WatchedFolderConflict(const QString& folder, LibraryContext& context, const QString& dataFolder)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("WatchedFolderRules", text); };
    if (context.repositoryFlag != LibraryMode::Direct) {
        const QString repository = Setting(context, kSettingRepository);
        if (FoldersOverlap(folder, repository))
            return tr("监听文件夹不能是文件库的存储库文件夹，也不能位于其中或包含它：%1").arg(repository);
    }
    const QString workspace = Setting(context, kSettingWorkspace);
    if (FoldersOverlap(folder, workspace))
        return tr("监听文件夹不能是文件库的工作区文件夹，也不能位于其中或包含它：%1").arg(workspace);
    if (FoldersOverlap(folder, dataFolder))
        return tr("监听文件夹不能是程序的数据文件夹，也不能位于其中或包含它：%1").arg(dataFolder);
    return {};
}
