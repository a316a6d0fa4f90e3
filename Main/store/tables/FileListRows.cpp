#include "store/tables/FileListRows.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/tables/FileListQuery.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

// Files columns by index, as the table stores them.
enum FilesColumn
{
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

quint32 U32(const CppSQLite3Query& query, int column)
{
    return quint32(query.ColumnInt64(column));
}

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
    entry.extensionId = query.ColumnIsNull(ColExtension) ? -1 : query.ColumnInt(ColExtension);
    entry.tagsText = query.ColumnText(tagsColumn);
    entry.collectionsText = query.ColumnText(collectionsColumn);
    entry.rowRead = true;
}

// The whole rows of these files with the list's two joined texts. The texts depend on the file
// alone, so reading by id gives what the list's own statement gives for the row.
QString RowsStatement(const QList<int>& ids)
{
    QStringList listed;
    listed.reserve(ids.size());
    for (int id : ids)
        listed << QString::number(id);
    return QStringLiteral("select ") + FileListTexts::kRowColumns + QStringLiteral(", ") +
           FileListTexts::kTagsColumn + QStringLiteral(", ") + FileListTexts::kCollectionsColumn +
           QStringLiteral(" from Files where Files.idFile in (") + listed.join(QLatin1Char(',')) +
           QStringLiteral(");");
}

} // namespace

void FileListRows::SetIds(std::vector<int> ids)
{
    m_ids = std::move(ids);
    ForgetAll();
}

const FileListRows::Page* FileListRows::pageOf(int row) const
{
    if (row < 0 || row >= Count())
        return nullptr;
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
            m_pages.splice(m_pages.begin(), m_pages, found->second);
        }
        const Page& page = *found->second;
        const int begin = std::max(first, index * kPageSize);
        const int end = std::min(last, index * kPageSize + int(page.entries.size()) - 1);
        for (int row = begin; row <= end; ++row) {
            const _CTFiles_Entry& entry = page.entries[size_t(row % kPageSize)];
            if (entry.loaded)
                continue;
            QList<int>& rows = rowsOfId[entry.idFile];
            if (rows.isEmpty())
                ids << entry.idFile;
            rows << row;
        }
    }
    dropLeastUsed(firstPage, lastPage);
    if (ids.isEmpty() || !database.isOpen())
        return written;

    try {
        CppSQLite3Query query = LibraryConnection(database).Query(RowsStatement(ids));
        const int columns = query.ColumnCount();
        if (columns < ColExtension + 3)
            return written;
        for (; !query.Eof(); query.NextRow()) {
            const auto found = rowsOfId.constFind(query.ColumnInt(ColIdFile));
            if (found == rowsOfId.constEnd())
                continue;
            for (int row : *found) {
                _CTFiles_Entry& entry = *Held(row);
                WriteRow(entry, query, columns - 2, columns - 1);
                entry.checkedOut = isInWorkspace && isInWorkspace(entry.idFile);
                entry.loaded = true;
                written.push_back(row);
            }
            rowsOfId.erase(found);
        }
    } catch (const CppSQLite3Exception&) {
        std::sort(written.begin(), written.end());
        return written;
    }
    // Files deleted since the list was read: their rows show nothing instead of being asked for
    // at every repaint.
    for (const QList<int>& rows : std::as_const(rowsOfId)) {
        for (int row : rows) {
            _CTFiles_Entry& entry = *Held(row);
            entry = _CTFiles_Entry();
            entry.idFile = IdAt(row);
            entry.loaded = true;
            written.push_back(row);
        }
    }
    std::sort(written.begin(), written.end());
    return written;
}

std::optional<_CTFiles_Entry> FileListRows::Read(CLibraryDatabase& database, int row) const
{
    if (row < 0 || row >= Count())
        return std::nullopt;
    if (IsLoaded(row))
        return *Held(row);
    _CTFiles_Entry entry;
    entry.idFile = IdAt(row);
    try {
        CppSQLite3Query query = LibraryConnection(database).Query(RowsStatement({entry.idFile}));
        const int columns = query.ColumnCount();
        if (!query.Eof() && columns >= ColExtension + 3)
            WriteRow(entry, query, columns - 2, columns - 1);
    } catch (const CppSQLite3Exception&) {
        return std::nullopt;
    }
    return entry;
}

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

void FileListRows::Forget(int idFile)
{
    for (Page& page : m_pages) {
        for (_CTFiles_Entry& entry : page.entries) {
            if (entry.idFile == idFile)
                entry.loaded = false;
        }
    }
}

void FileListRows::ForgetAll()
{
    m_pages.clear();
    m_byIndex.clear();
}
