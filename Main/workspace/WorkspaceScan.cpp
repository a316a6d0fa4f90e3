/*
 * Finds, without the database, which workspace copies changed since they were stamped.
 * ScanWorkspaceFolder lists the folder once and skips stamp files and names without an id. For
 * each other file it reads the find record, compares the copy with its stamp, and then reads the
 * record again. A file counts only when it was last written at least kSettleMs ago and its time
 * and size did not move during the comparison, so a copy still being saved is left for the next
 * pass.
 */
#include "workspace/WorkspaceScan.h"

#include "store/files/FileTime.h"
#include "store/files/FindData.h"
#include "workspace/WorkspaceStamp.h"

#include <QDateTime>
#include <QDir>
#include <QSet>

namespace {

bool sameFile(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b)
{
    // Time and size together, so a write that leaves the time but changes the length still counts
    // as a file in motion.
    return a.ftLastWriteTime == b.ftLastWriteTime && FindDataSize(a) == FindDataSize(b);
}

// An editor may still be writing a copy that changed a moment ago.
bool settled(const WIN32_FIND_DATAW& data)
{
    // FILETIME counts 100 ns ticks from 1601; subtracting the Unix epoch in ticks and dividing by
    // 10000 gives milliseconds since 1970, the unit of currentMSecsSinceEpoch.
    const qint64 writtenMs =
        (qint64(FileTimeTicks(data.ftLastWriteTime)) - qint64(kFileTimeUnixEpoch)) / 10000;
    return qAbs(QDateTime::currentMSecsSinceEpoch() - writtenMs) >= kSettleMs;
}

bool isStampOf(const QString& name, const QSet<QString>& names)
{
    for (const QString& suffix : {QStringLiteral(".fdt"), QStringLiteral(".pdt")}) {
        // Example: "12_a.pdf.fdt" is skipped when "12_a.pdf" is listed; a ".fdt" whose copy is not
        // listed is looked at like any other file.
        if (name.endsWith(suffix) && names.contains(name.chopped(suffix.size())))
            return true;
    }
    return false;
}

} // namespace

int WorkspaceFileId(const QString& fileName)
{
    const qsizetype underscore = fileName.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return 0;
    qsizetype digits = 0;
    // Only ASCII digits before the first underscore count: "42_a.pdf" gives 42; "x_1" gives 0,
    // since the empty prefix fails toInt; a number too large for int fails toInt too.
    while (digits < underscore && fileName.at(digits).isDigit() && fileName.at(digits).unicode() < 128)
        ++digits;
    bool ok = false;
    const int id = fileName.left(digits).toInt(&ok);
    return ok && id > 0 ? id : 0;
}

WorkspaceScanResult ScanWorkspaceFolder(const QString& folder, const LibraryIdentity& library,
                                        const std::atomic_bool& stopRequested,
                                        const std::function<void(const QString&)>& onEntry)
{
    WorkspaceScanResult result;
    if (stopRequested)
        return result;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const QSet<QString> listed(names.cbegin(), names.cend());
    QSet<int> seen;
    QSet<int> legacy;
    for (const QString& name : names) {
        if (stopRequested) {
            result.stopped = true;
            break;
        }
        if (onEntry)
            onEntry(name);
        const int id = WorkspaceFileId(name);
        if (id == 0 || isStampOf(name, listed))
            continue;
        const QString copy = folder + name;
        WIN32_FIND_DATAW before;
        // A copy that cannot be read now, or was written too recently, is not reported and is
        // looked at again next pass.
        if (!ReadFindData(copy, before) || !settled(before))
            continue;
        const CopyChange change = CompareCopyWithStamp(copy, {library, id, {}});
        WIN32_FIND_DATAW after;
        if (!ReadFindData(copy, after) || !sameFile(before, after))
            continue;
        // The seen and legacy sets keep each id once, although several names, such as "7_a" and
        // "7_a (2)", may start with the same id.
        if (change == CopyChange::Legacy && !legacy.contains(id)) {
            legacy.insert(id);
            result.legacyIds << id;
        } else if ((change == CopyChange::Changed || change == CopyChange::Replaced) && !seen.contains(id)) {
            seen.insert(id);
            result.changedIds << id;
        }
    }
    return result;
}
