#include "app/ActivationFile.h"

#include "app/AppBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ActivationFile {
namespace {

QString dataHome()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base;
}

// D-Bus splits Exec like a shell: inside double quotes only \, ", $ and ` need a backslash.
QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

QString path()
{
    return dataHome() + QStringLiteral("/dbus-1/services/") + AppBus::kApplicationService +
           QStringLiteral(".service");
}

QString contents(const QString& programPath)
{
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 -Embedding\n")
        .arg(AppBus::kApplicationService, quoted(programPath));
}

bool write(const QString& programPath)
{
    const QString file = path();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const QByteArray text = contents(programPath).toUtf8();
    // Every start refreshes it; an unchanged file is not written again (the bus daemon reloads
    // its configuration on every write).
    QFile current(file);
    if (current.open(QIODevice::ReadOnly) && current.size() == text.size() && current.readAll() == text)
        return true;
    current.close();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    out.write(text);
    return out.commit();
}

bool remove()
{
    QFile file(path());
    return !file.exists() || file.remove();
}

} // namespace ActivationFile
