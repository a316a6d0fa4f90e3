#pragma once

#include <QString>

class CLibraryDatabase;
class IStoreHost;

// A workspace folder taken by one open library of this process. A library file copied from
// another names the other's workspace folder in its settings; while one of them has it open, the
// other gets a folder of its own, so that neither takes the other's copies for its own.
class WorkspaceFolderClaim
{
public:
    WorkspaceFolderClaim() = default;
    ~WorkspaceFolderClaim();
    WorkspaceFolderClaim(const WorkspaceFolderClaim&) = delete;
    WorkspaceFolderClaim& operator=(const WorkspaceFolderClaim&) = delete;

    // Takes folder for the library; false when another library that is open has it. An empty
    // folder is nobody's and always given.
    bool claim(const QString& folder, const QString& libraryPath);
    void release();

private:
    QString m_folder;
};

// The workspace folder the library at libraryPath uses: stored, unless another open library has
// it; then a new one below the data folder, as a new library gets, written into the library's
// settings. The folder in use is claimed.
QString ClaimWorkspaceFolder(const QString& stored, const QString& libraryPath, CLibraryDatabase& database,
                             IStoreHost& host, WorkspaceFolderClaim& claim);
