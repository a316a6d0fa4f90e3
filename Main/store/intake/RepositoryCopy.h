#pragma once

#include <QString>

#include <functional>

#include <fcntl.h>

struct WIN32_FIND_DATAW;

// A folder opened once for a run, so that its files are looked up by their names alone rather
// than by their whole paths, each a walk through every folder above.
class OpenFolder
{
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Opens folder (O_PATH unless forLock, which needs a descriptor flock takes); false when it
    // cannot, and names are then whole paths.
    bool open(const QString& folder, bool forLock = false);
    // Opens the folder that file lies in, unless it is open already.
    void openFolderOf(const QString& file);
    // AT_FDCWD while none is open.
    int descriptor() const { return m_fd; }
    // What the *at calls take for file: its name when it lies right in the open folder, else its
    // whole path.
    QString nameOf(const QString& file) const;
    // The descriptor that goes with nameOf(file): the folder's for a file right in it, else
    // AT_FDCWD, so that a path elsewhere (a relative one too) means what it always means.
    int descriptorFor(const QString& file) const;

private:
    void close();
    bool holds(const QString& file) const;
    int m_fd = AT_FDCWD;
    QString m_path; // with "/" at its end
};

// A repository copy lies under a temporary name (".pellam-part-" before the final name, in the
// same folder, with the same extension) until the row that names its final path is committed;
// only then is it renamed. A run that is killed leaves temporaries only, and the next run finishes
// those whose row exists and removes the others (RecoverRepositoryCopies), so a repository file
// without a row or a row without its copy cannot outlive a crash.
struct PendingCopy
{
    QString path;      // the final name, which the row records
    QString temporary; // where the copy lies until it is finished
    // Both names are looked up in this folder (the run's locked repository folder, open while the
    // copy is pending) or, when it is null, by their whole paths.
    const OpenFolder* folder = nullptr;
    bool isNull() const { return path.isEmpty(); }
};

// The temporary name of a copy whose final path is path.
QString TemporaryCopyName(const QString& path);
// True when the file name is that of a temporary copy.
bool IsTemporaryCopyName(const QString& fileName);

// Copies a source file into the repository under the temporary name of the first candidate
// from nextName whose final name and temporary name are both free; the temporary is created
// exclusively (O_EXCL), so no other process can take the same candidate at the same time. The copy
// keeps the source's modification time. A null result when the copy failed, with errno telling
// why; a failed copy leaves no file behind. sourceFolder and repository, when given, are the open folders the
// source and the names from nextName lie in; copied, when given, receives the find data of the finished
// temporary.
PendingCopy CopyIntoRepositoryPending(const QString& source, const std::function<QString()>& nextName,
                                      const OpenFolder* sourceFolder = nullptr,
                                      const OpenFolder* repository = nullptr,
                                      WIN32_FIND_DATAW* copied = nullptr);
// Gives the copy its final name (never over an existing file); false when it could not.
bool FinishRepositoryCopy(const PendingCopy& copy);
// Removes the temporary of a copy whose row was not stored.
void DiscardRepositoryCopy(const PendingCopy& copy);

// The copy finished at once (no row to wait for); the final path or the empty text.
QString CopyIntoRepository(const QString& source, const std::function<QString()>& nextName);

// Held by every run that copies into a repository folder: shared while it copies, exclusive for
// the recovery, so the recovery never touches a temporary of a run that is still alive. The lock
// is on the folder itself and goes with the process.
class RepositoryFolderLock
{
public:
    // Takes the lock exclusively when nobody holds it (exclusive() is then true), otherwise
    // waits for a shared one. The folder must exist.
    explicit RepositoryFolderLock(const QString& folder);
    ~RepositoryFolderLock();
    RepositoryFolderLock(const RepositoryFolderLock&) = delete;
    RepositoryFolderLock& operator=(const RepositoryFolderLock&) = delete;

    bool locked() const { return m_locked; }
    bool exclusive() const { return m_exclusive; }
    // From exclusive to shared, once the recovery is done.
    void share();
    // The locked folder, in which the run's copies are named.
    const OpenFolder& folder() const { return m_folder; }

private:
    OpenFolder m_folder;
    bool m_locked = false;
    bool m_exclusive = false;
};

// With the folder locked exclusively: every temporary copy in folder whose final path has a row
// (hasRow) and does not exist yet is finished, every other one removed. Returns how many were
// finished.
int RecoverRepositoryCopies(const QString& folder, const std::function<bool(const QString& path)>& hasRow);
