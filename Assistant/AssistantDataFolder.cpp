#include "AssistantDataFolder.h"

#include "StoreHost.h"

#include <QDir>

QString AssistantDataFolder(const QString& sub)
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QString folder = base + QStringLiteral("/Tarnwick/");
    if (!sub.isEmpty()) {
        folder += sub;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
    }
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString AssistantWatchFolder()
{
    return StandardDataFolder(QStringLiteral("Watch"));
}
