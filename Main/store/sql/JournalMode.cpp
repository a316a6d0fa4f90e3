/*
 * Chooses a library file's SQLite journal mode by asking statfs which file system holds the file.
 * Network file systems keep the rollback journal, and local ones get WAL.
 */
#include "store/sql/JournalMode.h"

#include "store/sql/CppSQLite3DB.h"
#include "store/sql/CppSQLite3Exception.h"

#include <QFileInfo>

#include <sys/vfs.h>

namespace {

constexpr unsigned long kNfsMagic = 0x6969;
constexpr unsigned long kSmbMagic = 0x517B;
constexpr unsigned long kCifsMagic = 0xFF534D42;
constexpr unsigned long kSmb2Magic = 0xFE534D42;
constexpr unsigned long kFuseMagic = 0x65735546;

} // namespace

bool IsNetworkFileSystemType(unsigned long fileSystemType)
{
    // The mask keeps only the low 32 bits, so an f_type that comes back sign-extended in a wider
    // type still matches the constants.
    switch (fileSystemType & 0xFFFFFFFFUL) {
    case kNfsMagic:
    case kSmbMagic:
    case kCifsMagic:
    case kSmb2Magic:
    case kFuseMagic:
        return true;
    default:
        return false;
    }
}

bool IsOnNetworkFileSystem(const QString& path)
{
    QFileInfo info(path);
    // A file not created yet has nothing to probe, so its folder is probed instead.
    QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statfs fs
    {};
    // When statfs fails, the path counts as local and WAL is tried.
    if (statfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return false;
    return IsNetworkFileSystemType(static_cast<unsigned long>(fs.f_type));
}

void ConfigureJournal(CppSQLite3DB& db, const QString& path)
{
    try {
        if (IsOnNetworkFileSystem(path)) {
            db.Execute(QStringLiteral("PRAGMA journal_mode=DELETE;"));
        } else {
            // synchronous=NORMAL is only set together with WAL.
            db.Execute(QStringLiteral("PRAGMA journal_mode=WAL;"));
            db.Execute(QStringLiteral("PRAGMA synchronous=NORMAL;"));
        }
    } catch (const CppSQLite3Exception&) {
    }
}
