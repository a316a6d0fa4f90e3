/*
 * Filters a walked file list against what the library already records, with one query per call.
 * dropUnchangedRows compares size, times and attributes with the Files rows, and
 * dropImportedSources looks for AddedFiles creation times; queryBelow builds the query both use,
 * limited to paths below the folder. Each collects the rows into a hash by path, finalizes the
 * query, then removes matching entries in place, keeping the order of the rest.
 */
#include "store/tables/UnchangedFiles.h"

#include "store/files/Path.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/TFiles.h"

#include <QHash>

namespace {

quint32 half(const CppSQLite3Query& query, int column)
{
    // Only the low 32 bits of the column are kept, so a value stored as a negative 32-bit integer
    // comes back as its unsigned bit pattern.
    return quint32(query.ColumnInt64(column) & 0xffffffffu);
}

quint64 halves(const CppSQLite3Query& query, int high)
{
    // Joins a high and a low column into one 64-bit value; e.g. high 1 and low 5 give 4294967301.
    return (quint64(half(query, high)) << 32) | half(query, high + 1);
}

struct Recorded
{
    quint64 size = 0;
    quint64 created = 0;
    quint64 modified = 0;
    quint32 attributes = 0;
    quint32 flags = 0;
};

// The records below folder: a range of the path's bytes, so a name with "%" or "_" is no pattern.
CppSQLite3Query queryBelow(CLibraryDatabase& database, const QString& select, const QString& column,
                           const QString& order, const QString& folder)
{
    if (folder.isEmpty())
        return LibraryConnection(database).Query(select + order);
    const QString from = AddTrailingBackslash(folder);
    QString to = from;
    // Raising the last character by one code point gives an exclusive upper bound: every path that
    // starts with from sorts at or above from and below to; e.g. a from ending in '/' (47) gives a
    // to ending in '0' (48).
    to.back() = QChar(to.back().unicode() + 1);
    // The range is joined with "and" when select already has a " where " clause, otherwise it
    // starts one; order is appended after it.
    return LibraryConnection(database)
        .Prepare(select +
                 QStringLiteral(" %1 %2 >= ? and %2 < ?")
                     .arg(select.contains(QLatin1String(" where ")) ? QStringLiteral("and")
                                                                    : QStringLiteral("where"),
                          column) +
                 order)
        .bind(1, from)
        .bind(2, to)
        .Query();
}

void dropUnchangedRows(CLibraryDatabase& database, const QString& folder, QList<WalkedFile>& files)
{
    QHash<QString, Recorded> rows;
    rows.reserve(files.size());
    CppSQLite3Query query = queryBelow(
        database,
        QStringLiteral("select Path, SizeHi, SizeLo, CreatedHi, CreatedLo, ModifiedHi, ModifiedLo, "
                       "Attributes, TarnFlags from Files"),
        QStringLiteral("Path"), QStringLiteral(" order by idFile"), folder);
    for (; !query.Eof(); query.NextRow()) {
        const QString path = query.ColumnText(0);
        if (rows.contains(path))
            continue; // the intake looks at the first row of a path
        rows.insert(path,
                    {halves(query, 1), halves(query, 3), halves(query, 5), half(query, 7), half(query, 8)});
    }
    query.Finalize();
    files.removeIf([&rows](const WalkedFile& file) {
        if (!file.hasFacts || file.path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
            return false; // a link the intake follows
        const auto row = rows.constFind(file.path);
        // A file is dropped only when a row for its exact path exists, lacks MissingOnDisk and
        // matches its size, creation and modification times and attributes; any difference keeps
        // it.
        return row != rows.constEnd() && !(row->flags & CTFiles::MissingOnDisk) && file.size == row->size &&
               file.created == row->created && file.modified == row->modified &&
               file.attributes == row->attributes;
    });
}

void dropImportedSources(CLibraryDatabase& database, const QString& folder, QList<WalkedFile>& files)
{
    QHash<QString, QList<quint64>> records;
    CppSQLite3Query query =
        queryBelow(database,
                   QStringLiteral("select a.FileName, a.CreatedHi, a.CreatedLo from AddedFiles a "
                                  "where exists (select 1 from Files f where f.idFile = a.FileID)"),
                   QStringLiteral("a.FileName"), QString(), folder);
    for (; !query.Eof(); query.NextRow())
        records[query.ColumnText(0)].append(halves(query, 1));
    query.Finalize();
    files.removeIf([&records](const WalkedFile& file) {
        if (!file.hasFacts)
            return false;
        const auto found = records.constFind(file.path);
        // Only the creation time is compared; a source with a matching record is dropped whatever
        // its size or modification time.
        return found != records.constEnd() && found->contains(file.created);
    });
}

} // namespace

void DropUnchangedFiles(CLibraryDatabase& database, bool sources, const QString& folder,
                        QList<WalkedFile>& files)
{
    if (files.isEmpty())
        return;
    if (sources)
        dropImportedSources(database, folder, files);
    else
        dropUnchangedRows(database, folder, files);
}

void DropUnchangedFiles(CLibraryDatabase& database, bool sources, QStringList& paths)
{
    QList<WalkedFile> files;
    files.reserve(paths.size());
    // Each path gets its facts from FileFactsOf, and the empty folder lets every record take part;
    // the survivors are written back in their old order.
    for (const QString& path : std::as_const(paths))
        files.append(FileFactsOf(path));
    DropUnchangedFiles(database, sources, QString(), files);
    paths.clear();
    for (const WalkedFile& file : std::as_const(files))
        paths << file.path;
}
