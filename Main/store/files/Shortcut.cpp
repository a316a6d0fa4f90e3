/*
 * Finds the file that a symbolic link or a freedesktop ".desktop" link entry points to, and gives
 * empty text whenever there is no usable target file.
 */
#include "store/files/Shortcut.h"

#include "store/dbfiles/HeldDatabaseFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Desktop entries are small; a bound keeps a huge file named ".desktop" from being read whole.
constexpr qint64 kMaxDesktopEntrySize = 64 * 1024;

QString desktopLinkTarget(const QString& path)
{
    QFile file(path);
    // The size is checked before the file is opened, so an oversized file is refused unread.
    if (file.size() > kMaxDesktopEntrySize || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    bool isLink = false;
    QString url;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A group header turns reading on only for "[Desktop Entry]"; keys in any other group are
        // ignored.
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A later Type or URL line replaces an earlier one.
        if (key == QLatin1String("Type"))
            isLink = value == QLatin1String("Link");
        else if (key == QLatin1String("URL"))
            url = value;
    }
    if (!isLink || url.isEmpty())
        return QString();
    const QUrl parsed(url);
    // A file: URL becomes its local path, and a bare absolute path is also accepted. Any other
    // scheme gives no target.
    const QString local =
        parsed.isLocalFile() ? parsed.toLocalFile() : (url.startsWith(QLatin1Char('/')) ? url : QString());
    return QFileInfo(local).isFile() ? QFileInfo(local).absoluteFilePath() : QString();
}

} // namespace

QString ResolveLinkTarget(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        // canonicalFilePath follows the whole chain of links. A broken link, or one that ends at a
        // folder, gives empty text.
        return target.isEmpty() || !QFileInfo(target).isFile() ? QString() : target;
    }
    // A database file that is held open is never read here as a desktop entry.
    if (IsDesktopEntryName(path) && info.isFile() && !IsHeldDatabaseFile(path))
        return desktopLinkTarget(path);
    return QString();
}

bool IsDesktopEntryName(const QString& path)
{
    return path.endsWith(QLatin1String(".desktop"));
}
