#pragma once

#include <QString>

#include <memory>

class CppSQLite3DB;
class IStoreHost;

// One open SQLite file: a library (".twk"), or, opened without the library schema, the global
// settings database.
class CLibraryDatabase
{
public:
    static constexpr int kBusyTimeout = 60000;

    CLibraryDatabase();
    CLibraryDatabase(const CLibraryDatabase&) = delete;
    CLibraryDatabase& operator=(const CLibraryDatabase&) = delete;
    // Closes an open connection; a failing close is ignored.
    virtual ~CLibraryDatabase();

    // Opens the library, creates its missing tables with their default rows and brings the schema
    // up to the current version. A missing or empty file becomes a new library; any other file must
    // pass IsLibraryFile first, and nothing is written to it before. A library of a newer version
    // or one the user may not write is opened read-only, without any write. False when the file
    // is no library or cannot be opened as a database or its version table can neither be read nor
    // created; the connection may then stay open. No database error leaves. A new library's
    // workspace and repository folders are made below the host's data folder, and the host shows
    // the progress of its creation.
    bool Open(const QString& path, IStoreHost& host);
    // The same with nobody to ask: a DefaultStoreHost (no window, the standard data folder).
    bool Open(const QString& path);
    // Only the connection: sqlite3_open16, the busy time-out and the journal mode. No exception leaves.
    bool OpenConnection(const QString& path);
    // A second, read-only connection to an existing library, for a worker thread: no schema check,
    // no write, the same connection settings. False when it cannot be opened.
    bool OpenReader(const QString& path);
    // A second read-write connection to a library another connection of this process has open,
    // for a worker thread that adds files: no schema check, the same journal and busy time-out, a
    // small cache of its own. False when it cannot be opened.
    bool OpenWriter(const QString& path);
    // Returns true; a failing close raises CppSQLite3Exception and leaves the connection open.
    bool Close();
    bool isOpen() const;
    // For a throwaway copy that is read once and removed: its writes no longer wait for the disk.
    // A failure only leaves it slower.
    void SkipDiskSyncs();

    // Opened without any write: the file is read-only or a newer program's format.
    bool IsReadOnly() const { return m_readOnly; }
    // 1 when this open created the library's tables.
    int createdNew() const { return m_createdNew; }
    void setCreatedNew(int createdNew) { m_createdNew = createdNew; }
    // The full path the object was opened with.
    const QString& path() const { return m_path; }
    // The file title of that path, without folder and extension.
    const QString& name() const { return m_name; }

    // Makes the statement running on the connection stop with an interrupt error; callable from
    // any thread while the connection is open. Nothing happens when it is closed.
    void Interrupt();

    // The connection. Its type is complete only to the store's own code (store/schema/
    // LibraryConnection.h has the SQL shorthands) and to the assistant's watch database.
    CppSQLite3DB& db() { return *m_db; }
    const CppSQLite3DB& db() const { return *m_db; }

    // Records the path and its file title without opening anything.
    void setPath(const QString& path);

private:
    int m_createdNew = 0;
    bool m_readOnly = false;
    QString m_path;
    QString m_name;
    std::unique_ptr<CppSQLite3DB> m_db;
};
