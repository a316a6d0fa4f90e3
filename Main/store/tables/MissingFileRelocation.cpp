/*
 * Moves a library row to a file found elsewhere. It checks that the new path is a readable file,
 * loads the row, and asks WriteTargetRefusal whether the target may be taken. In repository mode
 * it then copies the found file back to the recorded path. Last, it reads the disk data of the
 * final path, stores the path and find data, clears MissingOnDisk and updates the row.
 */
#include "store/tables/MissingFileRelocation.h"

#include "store/dbfiles/LibraryBackup.h"
#include "store/files/FindData.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RowFileRefusal.h"
#include "store/tables/TFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

RelocationResult RelocateMissingFile(LibraryContext* context, int idFile, const QString& newPath,
                                     QString* refusal)
{
    if (!context || !context->database)
        return RelocationResult::DatabaseError;
    const QFileInfo picked(newPath);
    if (!picked.isFile() || !picked.isReadable())
        return RelocationResult::NotAFile;
    CTFiles record(context);
    if (!record.SelectByID(idFile))
        return RelocationResult::DatabaseError;
    // SelectByID can succeed without loading a row, which means the id matched nothing.
    if (!record.rowLoaded())
        return RelocationResult::NoSuchRow;

    QString path = picked.absoluteFilePath();
    const auto refused = [&](const QString& target) {
        const QString why = WriteTargetRefusal(context->database, target, idFile);
        if (refusal)
            *refusal = why;
        return !why.isEmpty();
    };
    // When there is no recorded path, or the picked file already lies at it, repository mode takes
    // the direct branch and records the picked path as it is.
    const bool intoRepository =
        context->repositoryFlag == LibraryMode::Repository && !record.Path.isEmpty() && record.Path != path;
    // The refusal check goes to the path that will end up recorded: the repository path when
    // copying back, else the picked file.
    if (refused(intoRepository ? record.Path : path))
        return RelocationResult::Refused;
    if (intoRepository) {
        // Put back under its recorded name; an existing file there is never overwritten.
        if (QFileInfo::exists(record.Path))
            return RelocationResult::CopyFailed;
        if (!QDir().mkpath(QFileInfo(record.Path).absolutePath()) || !CopyFileKeepingLocks(path, record.Path))
            return RelocationResult::CopyFailed;
        path = record.Path;
    }
    // The data comes from the final path, so in repository mode it describes the copy and not the
    // picked file.
    WIN32_FIND_DATAW disk;
    if (!ReadFindData(path, disk))
        return RelocationResult::NotAFile;
    record.Path = path;
    record.findData = disk;
    record.flags &= ~quint32(CTFiles::MissingOnDisk);
    return record.Update() ? RelocationResult::Done : RelocationResult::DatabaseError;
}
