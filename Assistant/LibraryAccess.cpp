#include "Assistant/LibraryAccess.h"

#include "Assistant/AssistantStoreHost.h"
#include "store/schema/LibraryDatabase.h"
#include "store/schema/LibraryFileCheck.h"

#include <QFileInfo>

bool OpenExistingLibrary(CLibraryDatabase& database, const QString& path, QString& why)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        why = QStringLiteral("%1 is not a file").arg(path);
        return false;
    }
    // Read without writing; a foreign file is never switched to WAL nor given the schema.
    if (!IsLibraryFile(path)) {
        why = QStringLiteral("%1 is not a library").arg(path);
        return false;
    }
    try {
        AssistantStoreHost host;
        if (!database.Open(path, host)) {
            why = QStringLiteral("%1 cannot be opened").arg(path);
            return false;
        }
    } catch (const AssistantFatalError&) {
        // The store gave up on this library (its folders cannot be made); the others go on.
        why = QStringLiteral("%1 cannot be prepared").arg(path);
        return false;
    }
    return true;
}
