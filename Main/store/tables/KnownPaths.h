#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class CLibraryDatabase;
class CppSQLite3Query;

// Which paths a library holds, for one intake run: the Files table is read once and then only
// the rows added since (by this run or by another program), so a run over many files does not
// scan the table once per file. A hit is checked against its row, so a row deleted meanwhile is
// not taken for a known file.
class KnownPaths
{
public:
    explicit KnownPaths(CLibraryDatabase& database);

    // The id of the row whose Path is exactly path, or -1. Raises CppSQLite3Exception.
    int find(const QString& path);
    // While this run holds the library's write lock nobody else adds rows: the table need not
    // be read again before each find. Released, every find reads the rows added since.
    void setWriteLocked(bool locked);
    // A row this run added.
    void added(const QString& path, int id);

private:
    void catchUp();
    // The rows of the exact path, the first one first.
    CppSQLite3Query byPath(const QString& path);

    QString m_firstPath;
    bool m_locked = false;
    bool m_caughtUp = false;
    CLibraryDatabase& m_database;
    QHash<QString, int> m_ids;
    int m_lastId = 0;
};

// Of these paths, those that no row names exactly. A path whose row cannot be looked up counts as
// having one: a row that names a removed file is worse than a file kept.
QStringList PathsWithoutRows(CLibraryDatabase& database, const QStringList& paths);
