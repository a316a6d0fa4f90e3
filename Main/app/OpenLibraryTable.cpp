/*
 * Holds the open libraries in a fixed array of 256 slots, a function-local static shared by all
 * the free functions below; a slot with an empty path is free. Paths are compared with SamePath
 * and each is stored at most once. The view is kept in a QPointer, so a destroyed view reads back
 * as null while its slot stays taken until it is unregistered.
 */
#include "OpenLibraryTable.h"

#include "LibraryView.h"
#include "store/files/PathCompare.h"

#include <QPointer>

#include <array>

namespace {

struct Slot
{
    QString path;
    QPointer<CLibraryView> view;
};

std::array<Slot, OpenLibraryTable::kSlots>& Slots()
{
    static std::array<Slot, OpenLibraryTable::kSlots> table;
    return table;
}

Slot* FindSlot(const QString& path)
{
    for (Slot& slot : Slots()) {
        // Free slots are skipped, so an empty stored path never matches.
        if (!slot.path.isEmpty() && SamePath(slot.path, path))
            return &slot;
    }
    return nullptr;
}

} // namespace

void ClearOpenLibraries()
{
    for (Slot& slot : Slots()) {
        slot.path.clear();
        slot.view = nullptr;
    }
}

CLibraryView* FindOpenLibrary(const QString& path)
{
    Slot* slot = FindSlot(path);
    return slot ? slot->view.data() : nullptr;
}

int RegisterOpenLibrary(const QString& path)
{
    // The whole table is searched first: a free slot before the library's own must not let it in twice.
    if (path.isEmpty() || FindSlot(path))
        return 0;
    // Takes the first free slot, which after earlier unregisters can lie before slots still in
    // use.
    for (Slot& slot : Slots()) {
        if (slot.path.isEmpty()) {
            slot.path = path;
            slot.view = nullptr;
            return 1;
        }
    }
    return 0;
}

int SetOpenLibraryView(const QString& path, CLibraryView* view)
{
    Slot* slot = FindSlot(path);
    if (!slot)
        return 0;
    slot->view = view;
    return 1;
}

int UnregisterOpenLibrary(const QString& path)
{
    Slot* slot = FindSlot(path);
    if (!slot)
        return 0;
    // The emptied path is what marks the slot free for RegisterOpenLibrary and OpenLibraryCount.
    slot->path.clear();
    slot->view = nullptr;
    return 1;
}

bool IsLibraryRegistered(const QString& path)
{
    return FindSlot(path) != nullptr;
}

int OpenLibraryCount()
{
    int count = 0;
    for (const Slot& slot : Slots())
        count += slot.path.isEmpty() ? 0 : 1;
    return count;
}
