/*
 * Keeps the open libraries as entries that reserve appends, setView fills in and release takes
 * out, and every lookup goes through indexOf: first the stored spelling is compared with SamePath,
 * then the file's identity. Each entry's identity is fixed when it is reserved. opened is emitted
 * from setView and closed from release, and closed is skipped while the program is ending. Entries
 * keep the order in which they opened, and shown returns them in that order, filtered to those
 * with a live view.
 */
#include "app/OpenLibraryRegistry.h"

#include "browser/window/LibraryView.h"
#include "store/files/PathCompare.h"

OpenLibraryRegistry::OpenLibraryRegistry(QObject* parent) : QObject(parent) {}

namespace {

// One library file: the same inode, or the same canonical path for a file not made yet.
bool sameLibrary(const PathIdentity& a, const PathIdentity& b)
{
    // Two existing files match only on their identity. Otherwise the canonical paths decide, and a
    // null identity on the entry's side never matches.
    if (a.exists && b.exists)
        return a == b;
    return !a.isNull() && a.canonicalPath == b.canonicalPath;
}

} // namespace

int OpenLibraryRegistry::indexOf(const QString& path) const
{
    // The spelling comparison runs first. The identity, which needs the file's device and inode,
    // is only taken when no stored path matches.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (SamePath(m_entries.at(i).path, path))
            return i;
    }
    const PathIdentity identity = PathIdentity::of(path);
    for (int i = 0; i < m_entries.size(); ++i) {
        if (sameLibrary(m_entries.at(i).identity, identity))
            return i;
    }
    return -1;
}

bool OpenLibraryRegistry::reserve(const QString& path)
{
    // Refused for an empty path, for a library already registered under any spelling of the same
    // file, and once kSlots (256) entries exist.
    if (path.isEmpty() || indexOf(path) >= 0 || m_entries.size() >= kSlots)
        return false;
    // A new entry has mode 0 and no view until setView. Its identity is taken now, so a library
    // file created later is matched by its canonical path.
    m_entries.append({path, 0, nullptr, PathIdentity::of(path)});
    return true;
}

bool OpenLibraryRegistry::setView(const QString& path, CLibraryView* view, int mode)
{
    const int index = indexOf(path);
    if (index < 0)
        return false;
    Entry& entry = m_entries[index];
    entry.view = view;
    entry.mode = mode;
    // A null view only clears the entry's view: nothing is announced and the slot stays taken.
    if (view)
        Q_EMIT opened(entry.path, mode);
    return true;
}

bool OpenLibraryRegistry::release(const QString& path)
{
    const int index = indexOf(path);
    if (index < 0)
        return false;
    // The entry is copied out before the signal, so receivers already see the registry without it.
    const Entry entry = m_entries.takeAt(index);
    if (!m_programEnding)
        Q_EMIT closed(entry.path, entry.mode);
    return true;
}

void OpenLibraryRegistry::clear()
{
    m_entries.clear();
}

CLibraryView* OpenLibraryRegistry::find(const QString& path) const
{
    const int index = indexOf(path);
    // The QPointer reads null once the view is destroyed, even though the entry stays.
    return index < 0 ? nullptr : m_entries.at(index).view.data();
}

bool OpenLibraryRegistry::contains(const QString& path) const
{
    return indexOf(path) >= 0;
}

QList<OpenLibraryRegistry::Entry> OpenLibraryRegistry::shown() const
{
    QList<Entry> list;
    // Reserved entries still waiting for a view are skipped, and so are entries whose view was
    // destroyed.
    for (const Entry& entry : m_entries) {
        if (entry.view)
            list.append(entry);
    }
    return list;
}
