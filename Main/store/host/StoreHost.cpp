#include "store/host/StoreHost.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

namespace {

class SilentProgress : public IStoreProgress
{
public:
    void setCaption(const QString&) override {}
    void setRange(int) override {}
    void setText(const QString&) override {}
    void setPos(int) override {}
    void step() override {}
    bool cancelled() override { return false; }
};

} // namespace

std::unique_ptr<IStoreProgress> DefaultStoreHost::beginProgress(const QString&, int)
{
    return std::make_unique<SilentProgress>();
}

int DefaultStoreHost::ask(const QString& text, const QString&, Buttons buttons, Icon)
{
    qDebug().noquote() << "question:" << text;
    switch (buttons) {
    case YesNo:
    case YesNoCancel:
        return Yes;
    default:
        return Ok;
    }
}

void DefaultStoreHost::message(const QString& text, const QString&, Icon)
{
    qDebug().noquote() << "message:" << text;
}

QString DefaultStoreHost::dataFolder(const QString& sub)
{
    return StandardDataFolder(sub);
}

QVariant DefaultStoreHost::option(const QString&, const QVariant& fallback)
{
    return fallback;
}

void DefaultStoreHost::fatalExit(int code)
{
    std::exit(code);
}

QString XdgDataFolder(const QString& root, const QString& sub)
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QString folder = base + QLatin1Char('/') + root;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!sub.isEmpty()) {
        folder += sub;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
    }
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString StandardDataFolder(const QString& sub)
{
    return XdgDataFolder(QStringLiteral("Pellam Software/Pellam Document/"), sub);
}
