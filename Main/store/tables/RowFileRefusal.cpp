#include "store/tables/RowFileRefusal.h"

#include "store/dbfiles/PathIdentity.h"
#include "store/dbfiles/ProtectedFiles.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RowFileRefusal", text);
}

} // namespace

QString RowFileRefusal(CLibraryDatabase& database, const QString& path, int exceptId)
{
    if (path.isEmpty())
        return QString();
    const PathIdentity target = PathIdentity::of(path);
    const QString shown = QDir::toNativeSeparators(path);
    try {
        // The rows that can name the file: by its spellings, and by its name (a row kept under
        // a link or another spelling of the folder).
        CppSQLite3Query query =
            LibraryConnection(database)
                .Cached(QStringLiteral("select idFile, Path, Name from Files where Path in (?, ?, ?) "
                                       "or lower(Name) = lower(?) order by idFile"))
                .bind(1, path)
                .bind(2, QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
                .bind(3, target.canonicalPath)
                .bind(4, QFileInfo(path).fileName())
                .Query();
        for (; !query.Eof(); query.NextRow()) {
            if (query.ColumnInt(0) == exceptId)
                continue;
            const QString rowPath = query.ColumnText(1);
            if (rowPath == path || PathIdentity::of(rowPath) == target)
                return tr("“%1”是文件库中“%2”所记录的文件，不能覆盖、替换或删除它。")
                    .arg(shown, query.ColumnText(2));
        }
    } catch (const CppSQLite3Exception&) {
        return tr("无法读取文件库，不能确认“%1”不是文件库所记录的文件，因此不写入它。").arg(shown);
    }
    return QString();
}

QString WriteTargetRefusal(CLibraryDatabase* database, const QString& path, int exceptId)
{
    const QString refusal = ProtectedFileRefusal(path);
    if (!refusal.isEmpty() || !database)
        return refusal;
    return RowFileRefusal(*database, path, exceptId);
}
