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
    // Whether every row of the page is held and loaded.
    bool PageLoaded(int index) const;
    // The ids of the page's rows in list order; empty beyond the list.
    std::vector<int> PageIds(int index) const;

    // Changes whenever held texts may no longer be what the database holds (a new list, a row or
    // every row forgotten): a page read for an older generation is not taken.
    quint64 Generation() const { return m_generation; }

    // What texts are read against: the connection's own changes and the commits of every other
    // connection. Two stamps are the same when nothing was written between them; a stamp taken
    // inside a transaction of the connection is the same as none.
    struct DataStamp
    {
        qint64 ownChanges = -1;
        qint64 othersCommits = -1;
        bool Same(const DataStamp& other) const
        {
            return ownChanges >= 0 && ownChanges == other.ownChanges && othersCommits == other.othersCommits;
        }
    };
    static DataStamp Stamp(CLibraryDatabase& database);

    // The texts of these files as the list shows them, in the given order, read in one statement
    // on any connection (a worker's own); a file gone gives a loaded entry with its id alone. Null
    // when the database could not be read.
    static std::optional<std::vector<_CTFiles_Entry>> ReadPage(CLibraryDatabase& database,
                                                               const std::vector<int>& ids);
    // Takes a page that ReadPage read for this list as the page's texts: its rows not loaded yet
    // get them, when the page's ids are still the rows' ids. Returns the rows written, in order.
    std::vector<int> Adopt(int index, std::vector<_CTFiles_Entry> entries,
                           const std::function<bool(int idFile)>& isInWorkspace = {});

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
    quint64 m_generation = 1;
};
