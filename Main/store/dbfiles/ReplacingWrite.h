#pragma once

#include <QString>

// A file written beside its target under a name of its own, renamed over the target by commit():
// until then the target keeps its bytes, and a write that fails or is given up leaves it as it
// was (the temporary file is removed). No fixed "<target>.part" name: two writes never share one,
// and no file the user did not choose is touched.
class ReplacingWrite
{
public:
    explicit ReplacingWrite(const QString& target);
    ~ReplacingWrite();
    ReplacingWrite(const ReplacingWrite&) = delete;
    ReplacingWrite& operator=(const ReplacingWrite&) = delete;

    // Makes the empty temporary file in the target's folder; false when it cannot be made.
    bool open();
    // Where the new bytes go until commit; empty before open().
    QString temporaryPath() const { return m_temporary; }
    // Renames the temporary file over the target (an existing target's permissions kept; a link
    // is followed, as its file is what the user chose). False, with the target untouched, when
    // the rename fails or the target is a file no write may replace (ProtectedFileRefusal).
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    QString m_target;
    QString m_temporary;
};

// Replaces target by a copy of source through a ReplacingWrite; a database this process holds is
// copied through SQLite, as CopyFileKeepingLocks does. False, with target as it was, on failure.
bool CopyFileReplacing(const QString& source, const QString& target);
