#pragma once

#include <QString>

class CLibraryView;

// The table of open libraries: 256 slots of a library path and the view that shows it. A path is
// compared exactly (letter case significant); a library is open at most once and nothing opens
// when every slot is taken. User-interface thread only.
namespace OpenLibraryTable {
inline constexpr int kSlots = 256;
}

void ClearOpenLibraries();
// The view of the library, or null (also while the library is registered without its view).
CLibraryView* FindOpenLibrary(const QString& path);
// 1 when the path took a free slot; 0 when it is registered already or the table is full.
int RegisterOpenLibrary(const QString& path);
// 1 when the path is registered and now has the view.
int SetOpenLibraryView(const QString& path, CLibraryView* view);
// 1 when the path was registered and its slot is free again.
int UnregisterOpenLibrary(const QString& path);
bool IsLibraryRegistered(const QString& path);
int OpenLibraryCount();
