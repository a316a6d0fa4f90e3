#include "store/intake/FileIntake.h"

#include "store/files/FindData.h"
#include "store/intake/AddFileOptions.h"
#include "store/intake/FilesIntake.h"
#include "store/intake/IntakeTexts.h"
#include "store/properties/DocumentProperties.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3DB.h"
#include "store/sql/SqlTransaction.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

// A row the library already holds for a file met again: its disk facts, and the properties of a
// rewritten document.

namespace {

// The texts that a changed file now carries replace the row's; a property the file carries
// none of, or that the run's options give, keeps the row's text. The file's keywords are returned.
QString TakeCarriedProperties(CTFiles& record, IDocumentPropertyAccess& access, const DocumentFields& given)
{
    CTFiles carried;
    carried.Path = record.Path;
    carried.fill = given.inverted();
    ReadDocumentInfo(carried, access);
    auto take = [](bool fromFile, const QString& value, QString& field) {
        if (fromFile && !value.isEmpty())
            field = value;
    };
    take(!given.title, carried.Title, record.Title);
    take(!given.subject, carried.Subject, record.Subject);
    take(!given.author, carried.Author, record.Author);
    take(!given.category, carried.Category, record.Category);
    take(!given.comments, carried.Comments, record.Comments);
    return given.tags ? QString() : carried.Tags;
}

} // namespace

FileIntake::Outcome FileIntake::refreshKnown(int id)
{
    if (m_run.knownPath != IntakeRun::KnownPath::Refresh)
        return {Outcome::Known, id};
    CTFiles record(&m_context);
    if (!record.SelectByID(id) || !record.rowLoaded())
        return {Outcome::Failed, -1, IntakeDatabaseReason()};
    // An open statement keeps the read snapshot, and a write from a stale snapshot fails at once
    // instead of waiting for the lock.
    record.query() = CppSQLite3Query();
    const WIN32_FIND_DATAW before = record.findData;
    const quint32 flagsBefore = record.flags;
    WIN32_FIND_DATAW now;
    const bool exists = ReadFindData(record.Path, now);
    if (exists) {
        record.findData.dwFileAttributes = now.dwFileAttributes;
        record.findData.ftCreationTime = now.ftCreationTime;
        record.findData.ftLastAccessTime = now.ftLastAccessTime;
        record.findData.ftLastWriteTime = now.ftLastWriteTime;
        record.findData.nFileSizeHigh = now.nFileSizeHigh;
        record.findData.nFileSizeLow = now.nFileSizeLow;
    }
    record.flags =
        exists ? (record.flags & ~quint32(CTFiles::MissingOnDisk)) : (record.flags | CTFiles::MissingOnDisk);
    // The access time alone is no change worth a write.
    const bool rewritten = exists && (before.nFileSizeHigh != record.findData.nFileSizeHigh ||
                                      before.nFileSizeLow != record.findData.nFileSizeLow ||
                                      !(before.ftLastWriteTime == record.findData.ftLastWriteTime) ||
                                      !(before.ftCreationTime == record.findData.ftCreationTime));
    const bool changed = rewritten || record.flags != flagsBefore ||
                         before.dwFileAttributes != record.findData.dwFileAttributes;
    if (!changed)
        return {Outcome::Known, id};
    if (beginWrite())
        return refreshKnown(id); // the row again, as it stands under the lock
    // A rewritten document may carry other properties; its keywords join its tags, and no tag
    // given in the library is taken away.
    const QString keywords =
        rewritten ? TakeCarriedProperties(record, *m_context.properties, m_options->texts.given) : QString();
    SqlTransaction transaction(m_context.database->db());
    if (!record.Update())
        return {Outcome::Failed, -1, IntakeDatabaseReason()};
    AddTagsFromString(*m_context.database, id, keywords);
    transaction.commit();
    return {Outcome::Refreshed, id};
}
