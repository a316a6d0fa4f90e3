/*
 * Both folders come from StandardDataFolder; the watch folder is kWatchFolderName below it.
 */
#include "Assistant/AssistantDataFolder.h"

#include "store/dbfiles/ProtectedFiles.h"
#include "store/host/StoreHost.h"

QString AssistantDataFolder(const QString& sub)
{
    return StandardDataFolder(sub);
}

QString AssistantWatchFolder()
{
    return StandardDataFolder(kWatchFolderName);
}
