#pragma once

#include <QString>

class CppSQLite3DB;

// True for the file system magic numbers of NFS, SMB/CIFS and FUSE, where WAL's shared memory
// cannot be trusted.
bool IsNetworkFileSystemType(unsigned long fileSystemType);
// Whether the file (or, while it does not exist yet, its folder) lies on such a file system.
bool IsOnNetworkFileSystem(const QString& path);
// WAL with synchronous=NORMAL on local disks, the rollback journal on network file systems.
// Failures (a read-only file, a busy one) leave the journal as it was.
void ConfigureJournal(CppSQLite3DB& db, const QString& path);
