#pragma once

#include "store/tables/FileListQuery.h"
#include "store/tables/FilesEntry.h"
#include "store/tables/RowLoading.h"

#include "command/CommandTarget.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/RepositoryInfo.h"
#include "store/tables/SelectBuilder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CWorkspace;
class IDocumentPropertyAccess;
class IStoreHost;

// The document of one open library: its database, the context handed to every table object and
// dialog of the library, the builder of the file list's statement and the rows of the file list.
// One per library child window, shown by exactly one CLibraryView.
class CLibraryDoc : public QObject, public ICommandTarget
{
    Q_OBJECT
public:
    // Opens the library database on the path (creating or upgrading its schema). A library that
    // cannot be opened still gives a document; its queries then fail and its list stays empty.
    // host and properties go into the library's context; not owned.
    CLibraryDoc(const QString& path, IStoreHost& host, IDocumentPropertyAccess& properties,
                QObject* parent = nullptr);
    ~CLibraryDoc() override;

    // True when the database opened.
    bool IsOpen() const { return m_opened; }

    LibraryContext* Context() { return &m_context; }
    CLibraryDatabase& Database() { return m_database; }
    CSelectBuilder& SelectBuilder() { return m_builder; }
    const QString& Path() const { return m_path; }
    // The part of the path after its last "/"; the entry name of the database in a library archive.
    const QString& FileName() const { return m_fileName; }
    QString Title() const { return m_title; }

    // The listed files' ids in list order, with the texts of the rows shown lately.
    FileListRows& Rows() { return m_rows; }
    const FileListRows& Rows() const { return m_rows; }
    int EntryCount() const { return m_rows.Count(); }
    // The number of files in the library (-1 when it cannot be read), counted again only after
    // something was written to the library, by this program or another.
    int LibraryFileCount();
    // The row's entry: its texts while they are held, else only its idFile (loaded false). Valid
    // until the next call or the next load of rows; null outside the list.
    _CTFiles_Entry* Entry(int index);
    // The row's texts, read by id when they are not held (rows never shown, too).
    std::optional<_CTFiles_Entry> ReadEntry(int index) { return m_rows.Read(m_database, index); }
    void RemoveAllEntries() { m_rows.Clear(); }
    // The pieces the store's file-list reading works on.
    FileListSource ListSource() { return {&m_database, &m_builder, &m_context, &m_rows}; }

    // The library's context with its repository folder, for the repository-mode intake; the view
    // sets the folder once it has read the library's settings.
    RepositoryInfo& Repository() { return m_repositoryInfo; }

    // Filled by the view once the workspace exists.
    CWorkspace* workspace = nullptr;

    // Whether a file of this type can be converted to PDF (documents, presentations,
    // spreadsheets and images of the library's file types; never a PDF).
    bool IsConvertibleFileType(const QString& path);

    // The close command reaches the document and does nothing: a library window closes through
    // its child frame.
    bool onCommand(int id) override;
    bool hasCommand(int id) const override;
    bool onUpdateCommand(CommandState& state) override;

private:
    // Declared first so that it closes last, after everything that may still use it.
    CLibraryDatabase m_database;
    CSelectBuilder m_builder;
    QStringList m_specialFolders;
    LibraryContext m_context;
    RepositoryInfo m_repositoryInfo;
    QString m_path;
    QString m_fileName;
    QString m_title;
    bool m_opened = false;
    FileListRows m_rows;
    int m_fileCount = -1;
    FileListRows::DataStamp m_fileCountStamp;
    // What Entry gives for a row whose texts are not held.
    _CTFiles_Entry m_idOnly;
};

// The file list's reading on a document.
inline bool FillFileEntries(CLibraryDoc& doc, const FileListFilter& filter)
{
    return FillFileEntries(doc.ListSource(), filter);
}

namespace RowLoading {
inline std::vector<int> LoadRows(CLibraryDoc& doc, int first, int last,
                                 const std::function<bool(int idFile)>& isInWorkspace = {})
{
    return LoadRows(doc.ListSource(), first, last, isInWorkspace);
}
} // namespace RowLoading
