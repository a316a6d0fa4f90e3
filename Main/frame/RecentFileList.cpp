/*
 * Keeps the recent-file paths in the profile settings, one value per numbered key, and offers
 * load, save, add and remove over that list. add and remove load the whole list, change it and
 * save it back, and save rewrites the whole section each time.
 */
#include "frame/RecentFileList.h"

#include "options/Registry.h"

namespace RecentFileList {
namespace {
const QString kSection = QStringLiteral("Recent File List");
}

QStringList load()
{
    auto settings = CRegistry::profile();
    settings->beginGroup(kSection);
    QStringList paths;
    // Empty values and duplicates are skipped, so gaps in the numbering close up at the next save.
    for (int i = 1; i <= kSize; ++i) {
        const QString path = settings->value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void save(const QStringList& paths)
{
    auto settings = CRegistry::profile();
    settings->beginGroup(kSection);
    // Removing the empty key clears the whole group, so keys beyond the new length do not survive.
    settings->remove(QString());
    for (int i = 0; i < paths.size() && i < kSize; ++i)
        settings->setValue(QStringLiteral("File%1").arg(i + 1), paths.at(i));
}

void add(const QString& path)
{
    if (path.isEmpty())
        return;
    QStringList paths = load();
    paths.removeAll(path);
    paths.prepend(path);
    // Moves an existing path to the front: [a, b, c] plus b gives [b, a, c]. An entry past kSize
    // falls off.
    save(paths.mid(0, kSize));
}

void remove(const QString& path)
{
    QStringList paths = load();
    if (paths.removeAll(path) > 0)
        save(paths);
}

} // namespace RecentFileList
