#include "LibraryAccess.h"

#include "AssistantStoreHost.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibrarySchema.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool hasSqliteHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

bool OpenExistingLibrary(CLibraryDatabase& database, const QString& path, QString& why)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        why = QStringLiteral("%1 is not a file").arg(path);
        return false;
    }
    if (!hasSqliteHeader(path)) {
        why = QStringLiteral("%1 is not a library").arg(path);
        return false;
    }
    try {
        {
            CLibraryDatabase probe;
            if (!probe.OpenConnection(path) || !HasTable(probe, QStringLiteral("Files"))) {
                why = QStringLiteral("%1 is not a library").arg(path);
                return false;
            }
        }
        if (!database.Open(path)) {
            why = QStringLiteral("%1 cannot be opened").arg(path);
            return false;
        }
    } catch (const CppSQLite3Exception& e) {
        why = QStringLiteral("%1: %2").arg(path, e.errorMessage());
        return false;
    } catch (const AssistantFatalError&) {
        // The store gave up on this library (its folders cannot be made); the others go on.
        why = QStringLiteral("%1 cannot be prepared").arg(path);
        return false;
    }
    return true;
}
