/*
 * Passes data-folder lookups to the store host and makes unique names from random UUIDs, with
 * their hex groups joined by "_".
 */
#include "store/files/DataFolder.h"

#include "store/host/StoreHost.h"

#include <QUuid>

QString GetAppDataFolder(IStoreHost& host, const QString& sub)
{
    return host.dataFolder(sub);
}

QString MakeGuidName()
{
    return QUuid::createUuid()
        .toString(QUuid::WithoutBraces)
        .toLower()
        .replace(QLatin1Char('-'), QLatin1Char('_'));
}
