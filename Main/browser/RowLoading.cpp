/*
 * Fills the rows of a document's file list on demand and formats their columns as text.
 * AnyRowUnloaded tells whether a range of rows still needs reading. LoadRows re-runs the
 * document's own select statement, restricted to the unloaded rows' file ids. It writes each
 * returned row into every entry with that id, marks the entries loaded and returns their sorted
 * indices. The remaining functions turn a row's stored name, attribute bits and file-time halves
 * into column text.
 */
#include "RowLoading.h"

#include "LibraryDoc.h"

#include "CppSQLite3Exception.h"
#include "FileTime.h"

#include <QHash>
#include <QList>
#include <QLocale>

#include <algorithm>

namespace RowLoading {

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

// Reads the column as 64 bits and keeps the low 32, so a half stored as an unsigned value above
// the int range comes back unchanged.
quint32 U32(const CppSQLite3Query& query, int column)
{
    return quint32(query.ColumnInt64(column));
}

QString DateText(const QDate& date)
{
    // Day, full month name in the Chinese locale and four-digit year; an invalid date gives an
    // empty string.
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return date.isValid() ? chinese.toString(date, QStringLiteral("dd MMMM yyyy")) : QString();
}

// The statement of one range: the document's statement with the rows' ids as its further
// condition, so that the rows come back in the list's order.
QString RangeStatement(const CSelectBuilder& list, const QList<int>& ids)
{
    CSelectBuilder builder;
    for (const QString& column : list.columns())
        builder.AddColumn(column);
    for (const QString& table : list.tables())
        builder.AddTable(table);
    for (const QString& condition : list.conditions())
        builder.AddCondition(condition);
    QStringList terms;
    terms.reserve(ids.size());
    // Example: ids 7 and 9 give the further condition ((Files.idFile = 7) or (Files.idFile = 9)).
    for (int id : ids)
        terms << QStringLiteral("(Files.idFile = %1)").arg(id);
    builder.AddFurtherCondition(QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    for (const QString& term : list.groupBy())
        builder.AddGroupBy(term);
    for (const QString& term : list.orderBy())
        builder.AddOrderBy(term);
    for (const QString& term : list.limits())
        builder.AddLimit(term);
    return builder.Build();
}

// Copies the fixed columns by index, and the tags and collections texts from the two given
// columns; a null extension becomes -1. loaded and checkedOut are left to the caller.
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

} // namespace

bool AnyRowUnloaded(const std::vector<_CTFiles_Entry>& entries, int first, int last)
{
    const int count = int(entries.size());
    // A first row outside the list, or a last row before the first, finds nothing to load.
    if (first < 0 || first >= count)
        return false;
    last = qMin(last, count - 1);
    for (int i = first; i <= last; ++i) {
        if (!entries[size_t(i)].loaded)
            return true;
    }
    return false;
}

std::vector<int> LoadRows(CLibraryDoc& doc, int first, int last,
                          const std::function<bool(int)>& isInWorkspace)
{
    std::vector<int> written;
    std::vector<_CTFiles_Entry>& entries = doc.Entries();
    const int count = int(entries.size());
    // first is clamped to 0 and last to the final row; a range wholly past the end writes nothing.
    if (first < 0)
        first = 0;
    if (first >= count)
        return written;
    last = qMin(last, count - 1);

    // A file may be listed twice (a tag search without grouping): every row of its id is written.
    QHash<int, QList<int>> rowsOfId;
    QList<int> ids;
    for (int i = first; i <= last; ++i) {
        const _CTFiles_Entry& entry = entries[size_t(i)];
        if (entry.loaded)
            continue;
        // Example: in rows 10 to 13, with row 12 loaded and rows 11 and 13 both of file 42, id 42
        // is queried once and rowsOfId[42] holds 11 and 13.
        QList<int>& rows = rowsOfId[entry.idFile];
        if (rows.isEmpty())
            ids << entry.idFile;
        rows << i;
    }
    if (ids.isEmpty())
        return written;
    const QString sql = RangeStatement(doc.SelectBuilder(), ids);
    if (sql.isEmpty())
        return written;
    try {
        CppSQLite3Query query = doc.Database().Query(sql);
        const int columns = query.ColumnCount();
        // The result must hold the 21 indexed columns plus the tags and collections texts, which
        // are read as its last two columns; fewer columns means nothing is written.
        if (columns < ColExtension + 3)
            return written;
        for (; !query.Eof(); query.NextRow()) {
            const auto found = rowsOfId.constFind(query.ColumnInt(ColIdFile));
            if (found == rowsOfId.constEnd())
                continue;
            for (int row : *found) {
                _CTFiles_Entry& entry = entries[size_t(row)];
                WriteRow(entry, query, columns - 2, columns - 1);
                entry.checkedOut = isInWorkspace && isInWorkspace(entry.idFile);
                entry.loaded = true;
                written.push_back(row);
            }
            // Erasing the id makes a second result row for the same file be skipped, and leaves at
            // the end exactly the ids the query did not return.
            rowsOfId.erase(found);
        }
    } catch (const CppSQLite3Exception&) {
        // On a database error the rows written so far are still returned; the others stay unloaded
        // and are asked for again later.
        std::sort(written.begin(), written.end());
        return written;
    }
    // Files deleted since the list was read: their rows show nothing instead of being asked for
    // at every repaint.
    for (const QList<int>& rows : std::as_const(rowsOfId)) {
        for (int row : rows) {
            entries[size_t(row)].loaded = true;
            written.push_back(row);
        }
    }
    std::sort(written.begin(), written.end());
    return written;
}

QString TypeText(const QString& name)
{
    // The text after the last dot: report.tar.gz gives gz, and a name without a dot, or ending in
    // one, gives an empty string.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString AttributesText(quint32 attributes, quint32 missingFlag)
{
    // A missing flag of 1 overrides the attribute letters.
    if (missingFlag == 1)
        return QStringLiteral("MISSING FROM DISC");
    QString text;
    // Letters follow in the fixed order S, R, H, A, C, whatever the bit order: attributes 0x21
    // give RA.
    if (attributes & 0x4)
        text += QLatin1Char('S');
    if (attributes & 0x1)
        text += QLatin1Char('R');
    if (attributes & 0x2)
        text += QLatin1Char('H');
    if (attributes & 0x20)
        text += QLatin1Char('A');
    if (attributes & 0x800)
        text += QLatin1Char('C');
    return text;
}

QString UtcDateText(quint32 low, quint32 high)
{
    // Both halves zero means no time was stored and gives an empty string.
    if (low == 0 && high == 0)
        return {};
    // The stored time is taken as UTC and shown by its date on the local calendar.
    return DateText(FileTimeToDateTime(FileTimeFromHalves(high, low)).toLocalTime().date());
}

QString LocalDateText(quint32 low, quint32 high)
{
    if (low == 0 && high == 0)
        return {};
    // The stored value reads as the local wall clock when decoded as UTC.
    return DateText(FileTimeToDateTime(FileTimeFromHalves(high, low)).toUTC().date());
}

} // namespace RowLoading
