#pragma once

#include "store/files/FileTime.h"
#include "store/files/FindData.h"
#include "store/tables/DBTable.h"
#include "store/tables/DocumentTexts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class SqlValue;
struct LibraryContext;

// The Files table, and the record of one file: its stored row, its find data, its document
// properties and the flags that the intake uses while it fills the record.
class CTFiles : public CDBTable
{
public:
    enum : quint32
    {
        MissingOnDisk = 1
    };

    // Bound to the context's library.
    explicit CTFiles(LibraryContext* context);
    // A record without a database, for callers that only need the record.
    CTFiles();
    ~CTFiles() override;

    // Columns 0 to 20 of the current row; the time-stamp texts are written, never read back.
    bool LoadRow() override;

    // True whenever the statement ran, also when no row came back (see rowLoaded()).
    bool SelectByID(int id);
    // The id of the row whose Path is exactly this path (letter case significant), 0 when that id is
    // NULL, -1 when there is none or on an error.
    int FindIDByPath(const QString& path);
    // The largest id ever given plus one. Only a name for a copy made before its row exists: two
    // processes may take the same number, so the row's own id comes from Insert. Raises on a
    // database error.
    int GetNextFileID();
    // Inserts the record as a new row and returns the id SQLite gave it (-1 when nothing was
    // inserted). The four time-stamp texts are made from the halves.
    int Insert();
    // Writes the loaded row back (not Name and the extension id); the time stamps are made anew.
    bool Update();
    // Stores flags for this record's row; the member flags stays as it is.
    bool SetFlags(quint32 newFlags);
    // Rows whose Path is exactly oldPath get newPath.
    bool UpdatePath(const QString& newPath, const QString& oldPath);
    // Puts prefix in front of every stored path; with relativeOnly, only of those that do not
    // start with "/" (an absolute path already names its file).
    bool PrefixAllPaths(const QString& prefix, bool relativeOnly = false);
    // The file's collection and tag links, its row and its AddedFiles records, all or nothing.
    bool DeleteByID(int id);

    // Re-reads a loaded record's file: a changed creation or last-write time brings the whole find
    // data and, through readDocumentInfo (which clears and re-reads the six texts), the document
    // properties anew; the missing flag, stored and in the record, follows the file's presence.
    // The other fields are not written; Update stores them. Returns true.
    using DocumentInfoReader = std::function<void(CTFiles& record)>;
    bool RefreshFromDisk(const DocumentInfoReader& readDocumentInfo);

    // The context the record was bound to; null for a record without a database.
    LibraryContext* context() const { return m_context; }

    int idFile = 0;
    // Borrowed from the context; used by the automatic metadata.
    QStringList* specialFolders = nullptr;
    QString Path;
    QString Name;
    QString Title;
    QString Subject;
    QString Author;
    QString Category;
    // Tag names separated by ";".
    QString Tags;
    QString Comments;
    WIN32_FIND_DATAW findData;
    // The TarnFlags column: MissingOnDisk when the file was missing when last looked up.
    quint32 flags = 0;
    // FExtensions id of the file's extension; -1 until known.
    int extensionId = -1;
    // Which properties the document-property code reads from or writes into the file.
    DocumentFields fill;
    // When the file was added: local wall-clock time in FILETIME form.
    FILETIME addedTime;

private:
    LibraryContext* m_context = nullptr;
    bool execute(const QString& sql);
    // The values that an insert and an update of the row both write, in the order of both
    // statements: sizes, file times, attributes, document information, time of adding and flags;
    // then the four time stamps.
    void appendRecordValues(std::vector<SqlValue>& values) const;
    void appendTimeStamps(std::vector<SqlValue>& values) const;
};
