/*
 * Decides whether a write may overwrite, replace or remove a path. ProtectedFileRefusal returns a
 * translated message for a database this process holds, the global settings database or the watch
 * database, and an empty string when the write may go ahead. The last two are matched by
 * PathIdentity, together with their side files.
 */
#include "store/dbfiles/ProtectedFiles.h"

#include "store/dbfiles/DatabaseSideFiles.h"
#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/dbfiles/PathIdentity.h"
#include "store/host/StoreHost.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ProtectedFiles", text);
}

// The database path names, or one of its journals; false for a path of neither.
bool namesDatabase(const QString& path, const QString& database)
{
    const PathIdentity target = PathIdentity::of(path);
    if (target == PathIdentity::of(database))
        return true;
    // The suffix is cut from the text: "settings.db-shm" names whatever file "settings.db" names.
    for (const QLatin1String suffix : kDatabaseSideFileSuffixes) {
        if (path.endsWith(suffix) &&
            PathIdentity::of(path.chopped(suffix.size())) == PathIdentity::of(database))
            return true;
    }
    return false;
}

} // namespace

QString GlobalSettingsDatabasePath()
{
    return XdgDataPath(kStandardDataRoot) + kGlobalSettingsFileName;
}

QString WatchDatabasePath()
{
    return XdgDataPath(kStandardDataRoot, kWatchFolderName) + kWatchDatabaseFileName;
}

QString ProtectedFileRefusal(const QString& path)
{
    // An empty path is never refused.
    if (path.isEmpty())
        return QString();
    const QString shown = QDir::toNativeSeparators(path);
    if (IsHeldDatabaseFile(path))
        return tr("“%1”是正在打开的文件库数据库，不能覆盖、替换或删除它。").arg(shown);
    if (namesDatabase(path, GlobalSettingsDatabasePath()))
        return tr("“%1”是本程序的全局设置数据库，不能覆盖、替换或删除它。").arg(shown);
    if (namesDatabase(path, WatchDatabasePath()))
        return tr("“%1”是助手的监视数据库，不能覆盖、替换或删除它。").arg(shown);
    return QString();
}
