#include "store/schema/LibraryFileCheck.h"

#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"

#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {

// Tables a new library's schema creation has always made; later versions added others. SetInfo
// is not among them: a library that lost it gets its four settings back when it is opened.
constexpr const char* kFirstVersionTables[] = {"Files", "Collections", "Tags", "FExtensions"};

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The SQLite header, and a file at least as long as the pages the header counts: a file cut
// short is refused before a connection could write to it. The header comes through the
// connection, never through a descriptor of our own, which would drop the process's locks on a
// library it has open.
bool hasWholeSqliteHeader(const CppSQLite3DB& db, qint64 fileSize)
{
    const QByteArray header = db.fileHeader(100);
    if (header.size() != 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    const quint32 pageSize = bigEndian(header, 16, 2) == 1 ? 65536 : bigEndian(header, 16, 2);
    const quint32 pages = bigEndian(header, 28, 4);
    const bool pagesValid = bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    return !pagesValid || fileSize >= qint64(pageSize) * pages;
}

bool tableNames(CppSQLite3DB& db, QStringList& names)
{
    try {
        for (CppSQLite3Query query =
                 db.Query(QStringLiteral("select name from sqlite_master where type = 'table';"));
             !query.Eof(); query.NextRow())
            names << query.ColumnText(0);
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// A file that begins as a SQLite database whose pages or tables cannot be read: a library cut
// short or overwritten, told from another program's database that reads whole.
bool looksDamaged(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return false;
    try {
        CppSQLite3DB db;
        db.openReadOnly(path);
        if (!db.fileHeader(16).startsWith(QByteArray("SQLite format 3\0", 16)))
            return false;
        QStringList names;
        return !hasWholeSqliteHeader(db, info.size()) || !tableNames(db, names);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

} // namespace

LibraryFileKind CheckLibraryFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink() ? LibraryFileKind::NotLibrary : LibraryFileKind::Missing;
    if (!info.isFile())
        return LibraryFileKind::NotLibrary;
    if (info.size() == 0)
        return LibraryFileKind::Empty;
    QStringList names;
    try {
        CppSQLite3DB db;
        db.openReadOnly(path);
        if (!hasWholeSqliteHeader(db, info.size()))
            return LibraryFileKind::NotLibrary;
        if (!tableNames(db, names)) {
            // A WAL file in use by another connection may need the shared memory that only a
            // writable connection sets up; the file itself is still only read.
            names.clear();
            db.open(path);
            if (!tableNames(db, names))
                return LibraryFileKind::NotLibrary;
        }
    } catch (const CppSQLite3Exception&) {
        return LibraryFileKind::NotLibrary;
    }
    // A crash while a new library was made leaves a database without tables.
    if (names.isEmpty())
        return LibraryFileKind::Empty;
    for (const char* table : kFirstVersionTables) {
        if (!names.contains(QLatin1String(table), Qt::CaseInsensitive))
            return LibraryFileKind::NotLibrary;
    }
    return LibraryFileKind::Library;
}

bool IsLibraryFile(const QString& path)
{
    return CheckLibraryFile(path) == LibraryFileKind::Library;
}

LibraryTrouble CheckLibraryTrouble(const QString& path)
{
    switch (CheckLibraryFile(path)) {
    case LibraryFileKind::Missing:
        return LibraryTrouble::Missing;
    case LibraryFileKind::NotLibrary:
        return looksDamaged(path) ? LibraryTrouble::Damaged : LibraryTrouble::NotLibrary;
    case LibraryFileKind::Empty:
    case LibraryFileKind::Library:
        break;
    }
    if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        return LibraryTrouble::ReadOnlyFolder;
    return IsNewerWriteFormat(path) ? LibraryTrouble::NewerFormat : LibraryTrouble::None;
}

bool IsNewerWriteFormat(const QString& path)
{
    try {
        CppSQLite3DB db;
        db.openReadOnly(path);
        // Byte 18 is the file format's write version: 1 rollback journal, 2 WAL.
        const QByteArray header = db.fileHeader(100);
        return header.size() == 100 && quint8(header[18]) > 2;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

int StoredLibraryVersion(const QString& path)
{
    try {
        CppSQLite3DB db;
        db.openReadOnly(path);
        CppSQLite3Query query = db.Query(QStringLiteral("select * from DBVersion;"));
        return query.Eof() || query.ColumnIsNull(0) ? -1 : query.ColumnInt(0);
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

QString SqliteLibraryVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}
