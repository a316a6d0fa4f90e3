#pragma once

#include "store/tables/FilesEntry.h"

#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

class CLibraryDatabase;

// The rows of the file list: every listed file's id in list order, and the texts of the rows
// shown lately. Texts are read a page of rows at a time and only a bounded number of pages is
// kept, the least recently used dropped first, so a row out of view costs its id alone.
class FileListRows
{
public:
    static constexpr int kPageSize = 64;
    static constexpr int kMostPages = 32;

    int Count() const { return int(m_ids.size()); }
    bool IsEmpty() const { return m_ids.empty(); }
    int IdAt(int row) const { return m_ids[size_t(row)]; }
    // A new list: the ids in list order; no row holds texts.
    void SetIds(std::vector<int> ids);
    void Clear() { SetIds({}); }

    // The row's entry while its page is held; null otherwise. Valid until the next Load.
    _CTFiles_Entry* Held(int row);
    const _CTFiles_Entry* Held(int row) const;
    bool IsLoaded(int row) const;
    // Whether a row of first..last (the last limited to the rows there are) is not loaded.
    bool AnyUnloaded(int first, int last) const;
    // The held rows that list this file.
    std::vector<int> HeldRowsOf(int idFile) const;
    int HeldPages() const { return int(m_pages.size()); }

    // Reads the texts of the rows of first..last not loaded yet, in one statement, and keeps their
    // pages as the most recently used. A file gone from the library leaves
    // its rows loaded with empty texts. isInWorkspace (may be empty) tells the checked-out flag.
    // Returns the rows written, in order (none when the database could not be read).
    std::vector<int> Load(CLibraryDatabase& database, int first, int last,
                          const std::function<bool(int idFile)>& isInWorkspace = {});
    // The row's texts: the held ones, or else read by the row's id (a file gone gives an entry with
    // the id alone). Null for a row outside the list or when the database could not be read.
    std::optional<_CTFiles_Entry> Read(CLibraryDatabase& database, int row) const;
    // The file's rows are read again when next shown.
    void Forget(int idFile);
    // Every row is read again when next shown.
    void ForgetAll();

private:
    struct Page
    {
        int index = 0;
        std::vector<_CTFiles_Entry> entries;
    };
    using Pages = std::list<Page>;

    const Page* pageOf(int row) const;
    void dropLeastUsed(int firstKept, int lastKept);

    std::vector<int> m_ids;
    // Most recently used first.
    Pages m_pages;
    std::unordered_map<int, Pages::iterator> m_byIndex;
};
