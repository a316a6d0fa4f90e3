#pragma once

#include "store/schema/LibraryDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of the watch database: a library the main program reported.
struct WatchedLibrary
{
    QString lib;
    int mode = 0;
    int state = 0;
};

// The assistant's list of the libraries the main program opened and closed, in its own SQLite
// file "watch.twk". Used by the assistant's main thread only.
class WatchDatabase
{
public:
    // Keeps the path, opens the connection and makes the table; the result is that of the open.
    bool OpenWatchDatabase(const QString& path);
    // Makes the librarys table; an existing one is fine.
    void CreateLibrarysTable();
    // Inserts or updates the library's row (paths match exactly); false on a database error.
    bool SetLibraryState(const QString& path, int mode, int state);
    // The same with the database's error text.
    bool SetLibraryState(const QString& path, int mode, int state, QString& error);

    // The libraries recorded as open, in the table's order, also those whose file is gone.
    // Raises CppSQLite3Exception when the query fails.
    QStringList OpenLibraries();
    // Every recorded library, open or closed. Raises CppSQLite3Exception.
    QList<WatchedLibrary> AllLibraries();
    // Drops the row of a library whose file is gone. Raises CppSQLite3Exception.
    void RemoveLibrary(const QString& path);
    // The same three with a result: false and the database's error text when it failed.
    bool OpenLibraries(QStringList& paths, QString& error);
    bool AllLibraries(QList<WatchedLibrary>& libraries, QString& error);
    bool RemoveLibrary(const QString& path, QString& error);

    CLibraryDatabase& database() { return m_database; }

private:
    CLibraryDatabase m_database;
};
