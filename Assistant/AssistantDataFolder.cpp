#include "Assistant/AssistantDataFolder.h"

#include "store/host/StoreHost.h"

QString AssistantDataFolder(const QString& sub)
{
    return StandardDataFolder(sub);
}

QString AssistantWatchFolder()
{
    return StandardDataFolder(QStringLiteral("Watch"));
}
