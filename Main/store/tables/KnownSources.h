#pragma once

#include "store/files/FileTime.h"

#include <QHash>
#include <QList>
#include <QString>

class CLibraryDatabase;

// The AddedFiles records of a library, for one import run: read once, then only the records
// added since, so that the "imported before" test does not scan the table once per source.
class KnownSources
{
public:
    explicit KnownSources(CLibraryDatabase& database);

    // True when a record of this source with this creation time names a file the library still
    // has. Stale records (their file was deleted) are removed. Raises CppSQLite3Exception.
    bool importedBefore(const QString& source, const FILETIME& created);
    // Whether any record names this source, whatever its creation time; cheaper than reading the
    // source's times first. Raises CppSQLite3Exception.
    bool hasRecordsOf(const QString& source);
    // While this run holds the library's write lock nobody else records imports: the records are
    // read again only once the lock is taken. Released, every test reads the records added since.
    void setWriteLocked(bool locked);
    // A record this run added.
    void added(const QString& source, int fileId, const FILETIME& created);

private:
    struct Record
    {
        int fileId;
        FILETIME created;
    };
    void catchUp();
    void catchUpWhenDue();

    CLibraryDatabase& m_database;
    QHash<QString, QList<Record>> m_records;
    int m_lastId = 0;
    bool m_locked = false;
    bool m_caughtUp = false;
};

// Of the files made from source (its AddedFiles records, newest first), the first whose id is
// among ids; -1 when there is none or on a database error.
int ImportedFileId(CLibraryDatabase& database, const QString& source, const QList<int>& ids);
