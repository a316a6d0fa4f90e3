#pragma once

#include <QString>

#include <memory>

class CLibraryDatabase;
class IStoreHost;

// The program's global settings database "DefaultLibrary.twk": the default library and the folder
// proposed for new libraries. The application owns one and opens it at start-up; until it is
// open there is no default library and every write fails.
class GlobalSettings
{
public:
    GlobalSettings();
    ~GlobalSettings();

    // Opens the database at path and creates its tables; false when the connection fails.
    bool Open(const QString& path, IStoreHost& host);
    bool Close();

    // Creates defaultlibrary and globalsetting; a new globalsetting gets the folder for new
    // libraries (the host's data folder). Returns 1; ends the process through the host when the
    // data folder cannot be made.
    int CreateTables(IStoreHost& host);

    // Records the default library; 1 on success, 0 on a database error, which keeps the previous row.
    int SetDefaultLibrary(const QString& path);
    // No row: 1 and path untouched; else the stored path (NULL as empty) and 1; 0 on a database error.
    int GetDefaultLibrary(QString& path);
    // Returns 1; database errors raise.
    int SetDefaultLibraryFolder(const QString& folder);
    // 1 with the folder, 0 when no row; database errors raise.
    int GetDefaultLibraryFolder(QString& folder);

    // The connection itself, for the tests that look at its tables.
    CLibraryDatabase& database() { return *m_database; }

private:
    // Kept out of this header: its users need none of the connection's own.
    std::unique_ptr<CLibraryDatabase> m_database;
};
