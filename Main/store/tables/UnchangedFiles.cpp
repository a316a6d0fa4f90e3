#include "store/tables/UnchangedFiles.h"

#include "store/files/FindData.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/TFiles.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <unistd.h>

namespace {

quint32 half(const CppSQLite3Query& query, int column)
{
    return quint32(query.ColumnInt64(column) & 0xffffffffu);
}

quint64 ticks(const FILETIME& time)
{
    return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The find records of paths that come folder by folder, as a folder walk lists them: each
// folder is opened once and its files are looked at by name.
class FolderReader
{
public:
    ~FolderReader() { close(); }
    bool read(const QString& path, WIN32_FIND_DATAW& data, bool followLinks)
    {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return followLinks ? ReadFindData(path, data) : ReadFindDataOfNoLink(path, data);
        const QStringView folder = QStringView(path).left(slash + 1);
        if (m_fd < 0 || folder != m_folder) {
            close();
            m_folder = folder.toString();
            m_fd = ::open(QFile::encodeName(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (m_fd < 0)
            return followLinks ? ReadFindData(path, data) : ReadFindDataOfNoLink(path, data);
        return ReadFindDataAt(m_fd, path.mid(slash + 1), data, followLinks);
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QString m_folder;
    int m_fd = -1;
};

struct Recorded
{
    quint64 size = 0;
    quint64 created = 0;
    quint64 modified = 0;
    quint32 attributes = 0;
    quint32 flags = 0;
};

void dropUnchangedRows(CLibraryDatabase& database, QStringList& paths)
{
    QHash<QString, Recorded> rows;
    rows.reserve(paths.size());
    CppSQLite3Query query =
        database.Query(QStringLiteral("select Path, SizeHi, SizeLo, CreatedHi, CreatedLo, ModifiedHi, "
                                      "ModifiedLo, Attributes, TarnFlags from Files order by idFile"));
    for (; !query.Eof(); query.NextRow()) {
        const QString path = query.ColumnText(0);
        if (rows.contains(path))
            continue; // the intake looks at the first row of a path
        rows.insert(path, {(quint64(half(query, 1)) << 32) | half(query, 2),
                           (quint64(half(query, 3)) << 32) | half(query, 4),
                           (quint64(half(query, 5)) << 32) | half(query, 6), half(query, 7), half(query, 8)});
    }
    query.Finalize();
    FolderReader reader;
    paths.removeIf([&rows, &reader](const QString& path) {
        const auto row = rows.constFind(path);
        if (row == rows.constEnd() || (row->flags & CTFiles::MissingOnDisk) ||
            path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) // a link the intake follows
            return false;
        WIN32_FIND_DATAW now;
        return reader.read(path, now, false) && FindDataSize(now) == row->size &&
               ticks(now.ftCreationTime) == row->created && ticks(now.ftLastWriteTime) == row->modified &&
               now.dwFileAttributes == row->attributes;
    });
}

void dropImportedSources(CLibraryDatabase& database, QStringList& paths)
{
    QHash<QString, QList<quint64>> records;
    CppSQLite3Query query =
        database.Query(QStringLiteral("select a.FileName, a.CreatedHi, a.CreatedLo from AddedFiles a "
                                      "where exists (select 1 from Files f where f.idFile = a.FileID)"));
    for (; !query.Eof(); query.NextRow())
        records[query.ColumnText(0)].append((quint64(half(query, 1)) << 32) | half(query, 2));
    query.Finalize();
    FolderReader reader;
    paths.removeIf([&records, &reader](const QString& path) {
        const auto found = records.constFind(path);
        if (found == records.constEnd())
            return false;
        WIN32_FIND_DATAW now;
        return reader.read(path, now, true) && found->contains(ticks(now.ftCreationTime));
    });
}

} // namespace

void DropUnchangedFiles(CLibraryDatabase& database, bool sources, QStringList& paths)
{
    if (paths.isEmpty())
        return;
    if (sources)
        dropImportedSources(database, paths);
    else
        dropUnchangedRows(database, paths);
}
