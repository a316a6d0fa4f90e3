#pragma once

#include <QString>

#include <functional>

// A repository copy lies under a temporary name (".pellam-part-" before the final name, in the
// same folder, with the same extension) until the row that names its final path is committed;
// only then is it renamed. A run that is killed leaves temporaries only, and the next run finishes
// those whose row exists and removes the others (RecoverRepositoryCopies), so a repository file
// without a row or a row without its copy cannot outlive a crash.
struct PendingCopy
{
    QString path;      // the final name, which the row records
    QString temporary; // where the copy lies until it is finished
    bool isNull() const { return path.isEmpty(); }
};

// The temporary name of a copy whose final path is path.
QString TemporaryCopyName(const QString& path);
// True when the file name is that of a temporary copy.
bool IsTemporaryCopyName(const QString& fileName);

// Copies a source file into the repository under the temporary name of the first candidate
// from nextName whose final name and temporary name are both free; the temporary is created
// exclusively (O_EXCL), so no other process can take the same candidate at the same time. The copy
// keeps the source's modification time. A null result when the copy failed; a failed copy leaves
// no file behind.
PendingCopy CopyIntoRepositoryPending(const QString& source, const std::function<QString()>& nextName);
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

private:
    int m_fd = -1;
    bool m_locked = false;
    bool m_exclusive = false;
};

// With the folder locked exclusively: every temporary copy in folder whose final path has a row
// (hasRow) and does not exist yet is finished, every other one removed. Returns how many were
// finished.
int RecoverRepositoryCopies(const QString& folder, const std::function<bool(const QString& path)>& hasRow);
