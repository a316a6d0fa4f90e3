#pragma once

#include "store/host/StoreHost.h"

#include <QDir>
#include <QString>

// A store host whose data folders lie in the bench's own folder.
class BenchHost : public DefaultStoreHost
{
public:
    explicit BenchHost(const QString& folder) : m_folder(folder) {}
    QString dataFolder(const QString& sub) override
    {
        const QString folder = m_folder + "/data/" + sub;
        QDir().mkpath(folder);
        return folder.endsWith('/') ? folder : folder + '/';
    }

private:
    QString m_folder;
};
