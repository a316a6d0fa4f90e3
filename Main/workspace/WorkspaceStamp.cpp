/*
 * Writes and reads the two stamp files beside a workspace copy and compares the copy with its
 * stamp. The ".fdt" holds the copy's find record, then kOwnerMark and compact JSON with the
 * library's path, inode and birth, the row id, the repository file name, and the copy's own inode
 * and birth; a file holding the record alone is a legacy stamp. readStamp parses it, ownedBy
 * matches it against a CopyOwner, and CompareCopyWithStamp checks Missing, Legacy, Foreign,
 * Replaced, then the last-write time. The ".pdt" holds the six document texts as JSON. Stamp reads
 * and writes skip any path IsHeldDatabaseFile reports.
 */
#include "workspace/WorkspaceStamp.h"

#include "store/dbfiles/HeldDatabaseFiles.h"
#include "store/files/FindData.h"
#include "store/properties/DocumentProperties.h"
#include "store/tables/TFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The ".pdt" keys, in the same order as the members field() returns: index i of one must match
// index i of the other.
const char* const kKeys[] = {"title", "author", "subject", "category", "tags", "comments"};
// Between the find record and the owner's description; older stamps end with the record.
const QByteArray kOwnerMark = QByteArrayLiteral("\nPellamWorkspaceOwner 1\n");
// A stamp is small; anything longer is none of ours.
constexpr qint64 kMaxStampSize = 64 * 1024;

QString* field(WorkspaceProperties& p, int index)
{
    // Built on each call so the pointers aim into p; index must lie in 0 to 5.
    QString* fields[] = {&p.title, &p.author, &p.subject, &p.category, &p.tags, &p.comments};
    return fields[index];
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    if (IsHeldDatabaseFile(path))
        return false;
    // QSaveFile writes to a temporary file and renames it on commit, so a failed or short write
    // leaves the earlier stamp in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

// A regular file's origin; with followLinks false a symbolic link has none.
bool readOrigin(const QString& path, bool followLinks, FileOrigin& origin)
{
    origin = {};
    struct statx st
    {};
    // AT_SYMLINK_NOFOLLOW makes a link answer with its own type, which is not S_ISREG, so a link
    // is refused; IdentifyLibrary passes followLinks true.
    if (path.isEmpty() ||
        statx(AT_FDCWD, QFile::encodeName(path).constData(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0 ||
        !S_ISREG(st.stx_mode))
        return false;
    origin.inode = st.stx_ino;
    // Birth time is asked for, but not every file system returns it; birth then stays 0. Example:
    // 12 s and 5 ns give 12000000005.
    if (st.stx_mask & STATX_BTIME)
        origin.birth = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return true;
}

// Numbers as text: a JSON number cannot hold 64 bits.
QString number(qint64 value)
{
    return QString::number(value);
}

qint64 numberOf(const QJsonObject& object, const char* key)
{
    // A missing or non-numeric key gives 0.
    return object.value(QLatin1String(key)).toString().toLongLong();
}

QByteArray ownerBytes(const CopyOwner& owner, const FileOrigin& copy)
{
    const QJsonObject object{{QStringLiteral("library"), owner.library.path},
                             {QStringLiteral("libraryInode"), number(qint64(owner.library.file.inode))},
                             {QStringLiteral("libraryBirth"), number(owner.library.file.birth)},
                             {QStringLiteral("file"), owner.idFile},
                             {QStringLiteral("source"), owner.source},
                             {QStringLiteral("copyInode"), number(qint64(copy.inode))},
                             {QStringLiteral("copyBirth"), number(copy.birth)}};
    // Appended after the find record, so the stamp reads as record, mark, JSON.
    return kOwnerMark + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

enum class StampKind
{
    None,
    Legacy,
    Owned
};

struct Stamp
{
    StampKind kind = StampKind::None;
    WIN32_FIND_DATAW record;
    CopyOwner owner;
    FileOrigin copy;
};

Stamp readStamp(const QString& copyPath)
{
    Stamp stamp;
    const QString path = FindStampPath(copyPath);
    if (IsHeldDatabaseFile(path))
        return stamp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    // Reading one byte past the limit separates an oversized file from one of exactly
    // kMaxStampSize bytes. An oversized file, or one whose first kFindDataSize bytes are not a
    // find record, stays StampKind::None.
    const QByteArray bytes = file.read(kMaxStampSize + 1);
    if (bytes.size() > kMaxStampSize || !FindDataFromBytes(bytes.left(kFindDataSize), stamp.record))
        return stamp;
    // The record and nothing after it: a stamp from before owners were written.
    if (bytes.size() == kFindDataSize) {
        stamp.kind = StampKind::Legacy;
        return stamp;
    }
    // Bytes after the record that do not begin with the mark make the file none of ours.
    if (bytes.mid(kFindDataSize, kOwnerMark.size()) != kOwnerMark)
        return stamp;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.mid(kFindDataSize + kOwnerMark.size()));
    if (!document.isObject())
        return stamp;
    const QJsonObject object = document.object();
    stamp.owner.library.path = object.value(QLatin1String("library")).toString();
    stamp.owner.library.file = {quint64(numberOf(object, "libraryInode")), numberOf(object, "libraryBirth")};
    stamp.owner.idFile = object.value(QLatin1String("file")).toInt();
    stamp.owner.source = object.value(QLatin1String("source")).toString();
    stamp.copy = {quint64(numberOf(object, "copyInode")), numberOf(object, "copyBirth")};
    // An id of 0 or less, as when "file" is missing, leaves the kind at None even with a valid
    // record and mark.
    if (stamp.owner.idFile > 0)
        stamp.kind = StampKind::Owned;
    return stamp;
}

} // namespace

LibraryIdentity IdentifyLibrary(const QString& libraryPath)
{
    LibraryIdentity identity;
    const QFileInfo info(libraryPath);
    // canonicalFilePath resolves links and is empty for a path that does not exist; the absolute
    // path is used then, so the identity still has a path.
    identity.path = info.canonicalFilePath();
    if (identity.path.isEmpty())
        identity.path = info.absoluteFilePath();
    readOrigin(identity.path, true, identity.file);
    return identity;
}

bool IsSameLibrary(const LibraryIdentity& stamped, const LibraryIdentity& current)
{
    // Example: a library moved within one file system keeps its inode and birth, so its stamps
    // still match. When either birth is 0, only equal, non-empty paths match.
    if (stamped.file.birth != 0 && current.file.birth != 0)
        return stamped.file == current.file;
    return !current.path.isEmpty() && stamped.path == current.path;
}

QString FindStampPath(const QString& copyPath)
{
    return copyPath + QStringLiteral(".fdt");
}

QString PropertyStampPath(const QString& copyPath)
{
    return copyPath + QStringLiteral(".pdt");
}

namespace {

bool ownedBy(const Stamp& stamp, const CopyOwner& owner)
{
    // An empty owner.source, as the scan passes, accepts any stamped source; a non-empty one must
    // be equal.
    return stamp.kind == StampKind::Owned && IsSameLibrary(stamp.owner.library, owner.library) &&
           stamp.owner.idFile == owner.idFile &&
           (owner.source.isEmpty() || stamp.owner.source == owner.source);
}

} // namespace

bool StampBelongsTo(const QString& copyPath, const CopyOwner& owner, bool acceptLegacy)
{
    const Stamp stamp = readStamp(copyPath);
    return ownedBy(stamp, owner) || (acceptLegacy && stamp.kind == StampKind::Legacy);
}

CopyChange CompareCopyWithStamp(const QString& copyPath, const CopyOwner& owner)
{
    FileOrigin origin;
    WIN32_FIND_DATAW current;
    // Reading the origin without following links makes a symbolic link Missing before its stamp is
    // read.
    if (!readOrigin(copyPath, false, origin) || !ReadFindData(copyPath, current))
        return CopyChange::Missing;
    const Stamp stamp = readStamp(copyPath);
    // Legacy is checked before ownership because a record-only stamp names no owner to compare
    // with.
    if (stamp.kind == StampKind::Legacy)
        return CopyChange::Legacy;
    if (!ownedBy(stamp, owner))
        return CopyChange::Foreign;
    // The stamp names the right owner, but the inode or birth of the file now at this path differs
    // from the one stamped.
    if (!(stamp.copy == origin))
        return CopyChange::Replaced;
    // Only the last-write time decides; a change of size alone with the same time reads as
    // Unchanged.
    return stamp.record.ftLastWriteTime == current.ftLastWriteTime ? CopyChange::Unchanged
                                                                   : CopyChange::Changed;
}

bool WriteFindStamp(const QString& copyPath, const CopyOwner& owner)
{
    FileOrigin origin;
    WIN32_FIND_DATAW data;
    if (!readOrigin(copyPath, false, origin) || !ReadFindData(copyPath, data))
        return false;
    // Record and origin are taken from the copy as it is now, so right after this call the copy
    // compares as Unchanged.
    return writeWhole(FindStampPath(copyPath), FindDataToBytes(data) + ownerBytes(owner, origin));
}

bool AdoptLegacyStamp(const QString& copyPath, const CopyOwner& owner)
{
    FileOrigin origin;
    const Stamp stamp = readStamp(copyPath);
    if (stamp.kind != StampKind::Legacy || !readOrigin(copyPath, false, origin))
        return false;
    // Keeps the old record, not the copy's current one, so an edit made before adoption still
    // compares as Changed.
    return writeWhole(FindStampPath(copyPath), FindDataToBytes(stamp.record) + ownerBytes(owner, origin));
}

WorkspaceProperties ReadCopyProperties(const QString& copyPath, IDocumentPropertyAccess& properties)
{
    if (IsHeldDatabaseFile(copyPath))
        return {};
    CTFiles record;
    record.Path = copyPath;
    record.fill.title = record.fill.subject = record.fill.author = true;
    record.fill.category = record.fill.tags = record.fill.comments = true;
    ReadDocumentInfo(record, properties);
    return {record.Title, record.Author, record.Subject, record.Category, record.Tags, record.Comments};
}

bool WritePropertyStamp(const QString& copyPath, const WorkspaceProperties& properties)
{
    // A copy, because field() needs a non-const object.
    WorkspaceProperties p = properties;
    QJsonObject object;
    for (int i = 0; i < 6; ++i)
        object.insert(QLatin1String(kKeys[i]), *field(p, i));
    return writeWhole(PropertyStampPath(copyPath), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool ReadPropertyStamp(const QString& copyPath, WorkspaceProperties& properties)
{
    properties = {};
    const QString path = PropertyStampPath(copyPath);
    if (IsHeldDatabaseFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A longer file is read only up to kMaxStampSize bytes.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxStampSize));
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (int i = 0; i < 6; ++i)
        *field(properties, i) = object.value(QLatin1String(kKeys[i])).toString();
    return true;
}

bool WriteWorkspaceStamp(const QString& copyPath, const CopyOwner& owner, IDocumentPropertyAccess& properties)
{
    // The find stamp is what marks the copy as ours, so its failure fails the call; the property
    // stamp's result is not checked.
    if (!WriteFindStamp(copyPath, owner))
        return false;
    // A property stamp that cannot be written reads back as empty texts at the restore.
    WritePropertyStamp(copyPath, ReadCopyProperties(copyPath, properties));
    return true;
}

void RemoveWorkspaceStamps(const QString& copyPath)
{
    for (const QString& stamp : {FindStampPath(copyPath), PropertyStampPath(copyPath)}) {
        // Removing a stamp that does not exist only returns false, which is ignored.
        if (!IsHeldDatabaseFile(stamp))
            QFile::remove(stamp);
    }
}
