/*
 * Holds the file list's rows as the ordered ids set by SetIds and, for some of them, their read
 * entries in pages of kPageSize rows. m_pages keeps the held pages with the latest asked-for at
 * the front, m_byIndex finds a page's list position by index, and dropLeastUsed trims from the
 * back to kMostPages. Load reads a range's unloaded rows with one statement; ReadPage reads a
 * whole page from a PageIds list without touching the held pages, and Adopt installs that result
 * only if the ids still match. Forget and ForgetAll mark rows for rereading, and Stamp records the
 * library's change counters.
 */
#include "store/tables/FileListRows.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/tables/FileListQuery.h"

#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Files columns by index, as the table stores them.
enum FilesColumn
{
    // Positions in "Files.*", which returns the table's columns in their stored order;
    // RowsStatement puts the two joined texts after them.
    ColIdFile = 0,
    ColPath = 1,
    ColName = 2,
    ColSizeHi = 3,
    ColSizeLo = 4,
    ColCreatedHi = 5,
    ColCreatedLo = 6,
    ColModifiedHi = 7,
    ColModifiedLo = 8,
    ColAccessedHi = 9,
    ColAccessedLo = 10,
    ColAttributes = 11,
    ColTitle = 12,
    ColSubject = 13,
    ColAuthor = 14,
    ColCategory = 15,
    ColComments = 16,
    ColAddedHi = 17,
    ColAddedLo = 18,
    ColTarnFlags = 19,
    ColExtension = 20,
};

// Reads the 64-bit value and keeps its low 32 bits, so 3000000000 stored as an integer comes back
// as 3000000000 rather than a negative int.
quint32 U32(const CppSQLite3Query& query, int column)
{
    return quint32(query.ColumnInt64(column));
}

// Leaves idFile, loaded, checkedOut and imageIndex to the callers; rowRead tells a row read from
// the library apart from a GoneEntry.
void WriteRow(_CTFiles_Entry& entry, const CppSQLite3Query& query, int tagsColumn, int collectionsColumn)
{
    entry.Path = query.ColumnText(ColPath);
    entry.Name = query.ColumnText(ColName);
    entry.Title = query.ColumnText(ColTitle);
    entry.Subject = query.ColumnText(ColSubject);
    entry.Author = query.ColumnText(ColAuthor);
    entry.Category = query.ColumnText(ColCategory);
    entry.Comments = query.ColumnText(ColComments);
    entry.createdHi = U32(query, ColCreatedHi);
    entry.createdLo = U32(query, ColCreatedLo);
    entry.accessedHi = U32(query, ColAccessedHi);
    entry.accessedLo = U32(query, ColAccessedLo);
    entry.modifiedHi = U32(query, ColModifiedHi);
    entry.modifiedLo = U32(query, ColModifiedLo);
    entry.sizeHi = U32(query, ColSizeHi);
    entry.sizeLo = U32(query, ColSizeLo);
    entry.attributes = U32(query, ColAttributes);
    entry.addedHi = U32(query, ColAddedHi);
    entry.addedLo = U32(query, ColAddedLo);
    entry.missingFlag = U32(query, ColTarnFlags);
    // A NULL extension becomes -1, since ColumnInt would give 0 for it.
    entry.extensionId = query.ColumnIsNull(ColExtension) ? -1 : query.ColumnInt(ColExtension);
    entry.tagsText = query.ColumnText(tagsColumn);
    entry.collectionsText = query.ColumnText(collectionsColumn);
    entry.rowRead = true;
}

// The whole rows of these files with the list's two joined texts. The texts depend on the file
// alone, so reading by id gives what the list's own statement gives for the row.
QString RowsStatement(const QList<int>& ids)
{
    // The ids go into the text as numbers: {5, 9} gives "in (5,9)". The callers pass each id once.
    QStringList listed;
    listed.reserve(ids.size());
    for (int id : ids)
        listed << QString::number(id);
    return QStringLiteral("select ") + FileListTexts::kRowColumns + QStringLiteral(", ") +
           FileListTexts::kTagsColumn + QStringLiteral(", ") + FileListTexts::kCollectionsColumn +
           QStringLiteral(" from Files where Files.idFile in (") + listed.join(QLatin1Char(',')) +
           QStringLiteral(");");
}

// Runs the rows statement of these files and hands each row to write with its tags and
// collections columns. False when a database error ended it or the statement has another shape.
template <class Write> bool ReadRows(CLibraryDatabase& database, const QList<int>& ids, Write write)
{
    try {
        CppSQLite3Query query = LibraryConnection(database).Query(RowsStatement(ids));
        const int columns = query.ColumnCount();
        // 21 Files columns plus the two texts make at least 23; the texts are taken as the last
        // two columns, so extra Files columns before them still read right.
        if (columns < ColExtension + 3)
            return false;
        // The rows arrive in the statement's order, not the ids' order, so write is given each
        // row's id.
        for (; !query.Eof(); query.NextRow())
            write(query.ColumnInt(ColIdFile), query, columns - 2, columns - 1);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    return true;
}

// The entry of a file gone since the list was read: it shows nothing instead of being asked
// for at every repaint.
_CTFiles_Entry GoneEntry(int idFile)
{
    // loaded is true but rowRead stays false, and the texts stay empty.
    _CTFiles_Entry entry;
    entry.idFile = idFile;
    entry.loaded = true;
    return entry;
}

} // namespace

void FileListRows::SetIds(std::vector<int> ids)
{
    // Every held page belonged to the old ids, so all of them are dropped.
    m_ids = std::move(ids);
    ForgetAll();
}

const FileListRows::Page* FileListRows::pageOf(int row) const
{
    // nullptr both for a row outside the list and for a row whose page is not held.
    if (row < 0 || row >= Count())
        return nullptr;
    // Example: with a page size of 100, row 250 is entry 50 of page 2.
    const auto found = m_byIndex.find(row / kPageSize);
    return found == m_byIndex.end() ? nullptr : &*found->second;
}

const _CTFiles_Entry* FileListRows::Held(int row) const
{
    const Page* page = pageOf(row);
    return page ? &page->entries[size_t(row % kPageSize)] : nullptr;
}

_CTFiles_Entry* FileListRows::Held(int row)
{
    return const_cast<_CTFiles_Entry*>(std::as_const(*this).Held(row));
}

bool FileListRows::IsLoaded(int row) const
{
    const _CTFiles_Entry* entry = Held(row);
    return entry && entry->loaded;
}

// Returns false when first is outside the list; last is clipped to the final row. A row whose page
// is not held counts as unloaded.
bool FileListRows::AnyUnloaded(int first, int last) const
{
    if (first < 0 || first >= Count())
        return false;
    last = std::min(last, Count() - 1);
    for (int row = first; row <= last; ++row) {
        if (!IsLoaded(row))
            return true;
    }
    return false;
}

// Looks only at held pages. Rows come out sorted because the pages are walked in use order.
std::vector<int> FileListRows::HeldRowsOf(int idFile) const
{
    std::vector<int> rows;
    for (const Page& page : m_pages) {
        for (size_t i = 0; i < page.entries.size(); ++i) {
            if (page.entries[i].idFile == idFile)
                rows.push_back(page.index * kPageSize + int(i));
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returns the rows it wrote (read or marked gone), sorted. Pages it needs but lacks are made with
// ids only, and every touched page moves to the front.
std::vector<int> FileListRows::Load(CLibraryDatabase& database, int first, int last,
                                    const std::function<bool(int)>& isInWorkspace)
{
    std::vector<int> written;
    first = std::max(first, 0);
    if (first >= Count())
        return written;
    last = std::min(last, Count() - 1);
    const int firstPage = first / kPageSize;
    const int lastPage = last / kPageSize;

    // A file may be listed twice (a tag search without grouping): every row of its id is written.
    QHash<int, QList<int>> rowsOfId;
    QList<int> ids;
    for (int index = firstPage; index <= lastPage; ++index) {
        auto found = m_byIndex.find(index);
        if (found == m_byIndex.end()) {
            Page page;
            page.index = index;
            const int begin = index * kPageSize;
            const int end = std::min(begin + kPageSize, Count());
            page.entries.resize(size_t(end - begin));
            for (int row = begin; row < end; ++row)
                page.entries[size_t(row - begin)].idFile = IdAt(row);
            m_pages.push_front(std::move(page));
            found = m_byIndex.emplace(index, m_pages.begin()).first;
        } else {
            // splice moves the node itself, so the iterator stored in m_byIndex stays valid.
            m_pages.splice(m_pages.begin(), m_pages, found->second);
        }
        const Page& page = *found->second;
        const int begin = std::max(first, index * kPageSize);
        // Clipped both to last and to the page's size, since the final page may be short.
        const int end = std::min(last, index * kPageSize + int(page.entries.size()) - 1);
        for (int row = begin; row <= end; ++row) {
            const _CTFiles_Entry& entry = page.entries[size_t(row % kPageSize)];
            if (entry.loaded)
                continue;
            // Groups the unloaded rows by id, so each id is read once and written to all its rows.
            QList<int>& rows = rowsOfId[entry.idFile];
            if (rows.isEmpty())
                ids << entry.idFile;
            rows << row;
        }
    }
    // Trims before reading: the range's pages are at the front, so the loop stops before it
    // reaches them.
    dropLeastUsed(firstPage, lastPage);
    // With the library closed the rows stay unloaded, and a later Load asks for them again.
    if (ids.isEmpty() || !database.isOpen())
        return written;

    const bool read =
        ReadRows(database, ids, [&](int idFile, const CppSQLite3Query& query, int tags, int collections) {
            const auto found = rowsOfId.constFind(idFile);
            if (found == rowsOfId.constEnd())
                return;
            for (int row : *found) {
                _CTFiles_Entry& entry = *Held(row);
                WriteRow(entry, query, tags, collections);
                // Without a callback the row is never marked checked out.
                entry.checkedOut = isInWorkspace && isInWorkspace(entry.idFile);
                entry.loaded = true;
                written.push_back(row);
            }
            // Erased, so the ids left in rowsOfId afterwards are those the statement did not
            // return.
            rowsOfId.erase(found);
        });
    // Only after a successful read does a missing id mean the file is gone. After a failure its
    // rows stay unloaded so they are tried again.
    if (read) {
        for (const QList<int>& rows : std::as_const(rowsOfId)) {
            for (int row : rows) {
                *Held(row) = GoneEntry(IdAt(row));
                written.push_back(row);
            }
        }
    }
    std::sort(written.begin(), written.end());
    return written;
}

// Uses no held state: it turns a page's ids (from PageIds) into entries for Adopt. Duplicate ids
// get the same row and an empty list gives an empty vector. nullopt means a closed library or a
// failed read; checkedOut is left to Adopt.
std::optional<std::vector<_CTFiles_Entry>> FileListRows::ReadPage(CLibraryDatabase& database,
                                                                  const std::vector<int>& ids)
{
    std::vector<_CTFiles_Entry> entries(ids.size());
    QHash<int, QList<int>> placesOfId;
    QList<int> distinct;
    for (size_t i = 0; i < ids.size(); ++i) {
        entries[i].idFile = ids[i];
        QList<int>& places = placesOfId[ids[i]];
        if (places.isEmpty())
            distinct << ids[i];
        places << int(i);
    }
    if (distinct.isEmpty())
        return entries;
    if (!database.isOpen() ||
        !ReadRows(database, distinct,
                  [&](int idFile, const CppSQLite3Query& query, int tags, int collections) {
                      for (int place : placesOfId.value(idFile)) {
                          WriteRow(entries[size_t(place)], query, tags, collections);
                          entries[size_t(place)].loaded = true;
                      }
                  }))
        return std::nullopt;
    for (_CTFiles_Entry& entry : entries) {
        if (!entry.loaded)
            entry = GoneEntry(entry.idFile);
    }
    return entries;
}

// Writes nothing unless the entries match the current ids of that page exactly and all are loaded.
// This rejects a page read before SetIds or ForgetAll changed the list.
std::vector<int> FileListRows::Adopt(int index, std::vector<_CTFiles_Entry> entries,
                                     const std::function<bool(int)>& isInWorkspace)
{
    std::vector<int> written;
    const int begin = index * kPageSize;
    if (index < 0 || begin >= Count() || int(entries.size()) != std::min(kPageSize, Count() - begin))
        return written;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].idFile != IdAt(begin + int(i)) || !entries[i].loaded)
            return written;
    }
    for (_CTFiles_Entry& entry : entries) {
        // Gone entries never count as checked out.
        if (entry.rowRead)
            entry.checkedOut = isInWorkspace && isInWorkspace(entry.idFile);
    }
    auto found = m_byIndex.find(index);
    if (found == m_byIndex.end()) {
        m_pages.push_front(Page{index, std::move(entries)});
        m_byIndex.emplace(index, m_pages.begin());
        for (int row = begin; row < begin + int(m_pages.front().entries.size()); ++row)
            written.push_back(row);
    } else {
        m_pages.splice(m_pages.begin(), m_pages, found->second);
        std::vector<_CTFiles_Entry>& held = found->second->entries;
        for (size_t i = 0; i < held.size(); ++i) {
            // Loaded held rows stay as they are; only those still unloaded (new or forgotten) take
            // the adopted entries.
            if (held[i].loaded)
                continue;
            // A row read before keeps its picture, as a row read again in place does.
            const int image = entries[i].rowRead ? held[i].imageIndex : -1;
            held[i] = std::move(entries[i]);
            held[i].imageIndex = image;
            written.push_back(begin + int(i));
        }
    }
    dropLeastUsed(index, index);
    return written;
}

// A page that is not held counts as not loaded.
bool FileListRows::PageLoaded(int index) const
{
    const auto found = m_byIndex.find(index);
    if (found == m_byIndex.end())
        return false;
    const std::vector<_CTFiles_Entry>& entries = found->second->entries;
    return std::all_of(entries.begin(), entries.end(), [](const _CTFiles_Entry& e) { return e.loaded; });
}

std::vector<int> FileListRows::PageIds(int index) const
{
    const int begin = index * kPageSize;
    if (index < 0 || begin >= Count())
        return {};
    const int end = std::min(begin + kPageSize, Count());
    return std::vector<int>(m_ids.begin() + begin, m_ids.begin() + end);
}

FileListRows::DataStamp FileListRows::Stamp(CLibraryDatabase& database)
{
    DataStamp stamp;
    sqlite3* handle = database.isOpen() ? database.db().handle() : nullptr;
    if (!handle || sqlite3_get_autocommit(handle) == 0)
        return stamp;
    try {
        stamp.othersCommits = database.db().QueryInt(QStringLiteral("PRAGMA data_version;"));
    } catch (const CppSQLite3Exception&) {
        return {};
    }
    stamp.ownChanges = sqlite3_total_changes64(handle);
    return stamp;
}

// Returns a copy of a held loaded entry, a gone one included. Otherwise it reads the row without
// storing it. If the file is missing, the entry has only its id and rowRead stays false.
std::optional<_CTFiles_Entry> FileListRows::Read(CLibraryDatabase& database, int row) const
{
    if (row < 0 || row >= Count())
        return std::nullopt;
    if (IsLoaded(row))
        return *Held(row);
    _CTFiles_Entry entry;
    entry.idFile = IdAt(row);
    const bool read =
        ReadRows(database, {entry.idFile}, [&](int, const CppSQLite3Query& query, int tags, int collections) {
            WriteRow(entry, query, tags, collections);
        });
    if (!read)
        return std::nullopt;
    return entry;
}

// Stops at the first kept page at the back. Since the pages just asked for are in front, more than
// kMostPages stay only when the range itself is wider.
void FileListRows::dropLeastUsed(int firstKept, int lastKept)
{
    // The pages just asked for are at the front; a range wider than the bound keeps all of its own.
    while (int(m_pages.size()) > kMostPages) {
        const int index = m_pages.back().index;
        if (index >= firstKept && index <= lastKept)
            break;
        m_byIndex.erase(index);
        m_pages.pop_back();
    }
}

// The pages stay held, and the entry's other fields remain until the next Load rereads its rows.
void FileListRows::Forget(int idFile)
{
    ++m_generation;
    for (Page& page : m_pages) {
        for (_CTFiles_Entry& entry : page.entries) {
            if (entry.idFile == idFile)
                entry.loaded = false;
        }
    }
}

void FileListRows::ForgetAll()
{
    ++m_generation;
    m_pages.clear();
    m_byIndex.clear();
}
