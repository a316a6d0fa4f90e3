/*
 * Writes, removes and checks the XDG autostart entry: entryPath names the file, execLine builds
 * its quoted Exec value, and AddRunAtStartup writes the whole entry in one go.
 */
#include "options/RunAtStartup.h"

#include "options/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace RunAtStartup {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/pellam-document.desktop");
}

QString execLine(const QString& programPath)
{
    // Inside double quotes the characters " ` $ and \ take a backslash; a "%" is doubled as
    // field codes would read it. The desktop file's own escaping then doubles each backslash.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Example: "/opt/My App/run$1" becomes "/opt/My App/run\$1" inside quotes, then "/opt/My
    // App/run\\$1" once backslashes are doubled; "50%" becomes "50%%".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

} // namespace RunAtStartup

bool AddRunAtStartup(const QString& programPath)
{
    // An empty path stands for this program's own file, made absolute.
    const QString program = programPath.isEmpty()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath()
                                : programPath;
    const QString path = RunAtStartup::entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile replaces the entry only on commit, so a failed write leaves any old entry in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Icon=pellam-document\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(CRegistry::kApplication, RunAtStartup::execLine(program));
    file.write(text.toUtf8());
    return file.commit();
}

bool RemoveRunAtStartup()
{
    QFile file(RunAtStartup::entryPath());
    // A missing entry counts as removed.
    return !file.exists() || file.remove();
}

bool IsRunAtStartup()
{
    QFile file(RunAtStartup::entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Only the first Exec line is read; an empty "Exec=" means no program runs.
        if (line.startsWith("Exec="))
            return line.size() > 5;
    }
    return false;
}
