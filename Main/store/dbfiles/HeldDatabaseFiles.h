#pragma once

#include <QString>

struct sqlite3;

// The database files this process holds SQLite connections to. On Linux, closing any descriptor
// of a file drops every POSIX lock the process holds on it, SQLite's among them: another process
// may then take the lock a last connection needs and delete the open "-wal" beneath us. So no code
// outside SQLite may open such a file, or its "-wal", "-shm" or "-journal", with a descriptor of
// its own; it asks here first.
bool IsHeldDatabaseFile(const QString& path);
// The same for a file already looked at (device and inode as stat gives them, after links); the
// path names only its journals.
bool IsHeldDatabaseFile(const QString& path, unsigned long long device, unsigned long long inode);

// The file identity a connection holds; registered while the connection is open.
class HeldDatabaseFile
{
public:
    HeldDatabaseFile() = default;
    // Registers the main database file of the open connection (nothing for a temporary or
    // in-memory one).
    explicit HeldDatabaseFile(sqlite3* connection);
    ~HeldDatabaseFile();
    HeldDatabaseFile(HeldDatabaseFile&& other) noexcept;
    HeldDatabaseFile& operator=(HeldDatabaseFile&& other) noexcept;
    HeldDatabaseFile(const HeldDatabaseFile&) = delete;
    HeldDatabaseFile& operator=(const HeldDatabaseFile&) = delete;

    void release();

private:
    bool m_held = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};
