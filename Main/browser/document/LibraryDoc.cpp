/*
 * Builds the document of one library: opens its database, takes its file name and title from the
 * path, and points the library context at the document's own members. Entry and LibraryFileCount
 * serve the view from the held rows and a cached count. The close command is claimed but does
 * nothing here.
 */
#include "browser/document/LibraryDoc.h"

#include "command/CommandIds.h"
#include "store/jobs/StoreJob.h"
#include "store/tables/PaneQueries.h"
#include "store/tables/TFExtensions.h"

#include <QFileInfo>

CLibraryDoc::CLibraryDoc(const QString& path, IStoreHost& host, IDocumentPropertyAccess& properties,
                         QObject* parent)
    : QObject(parent), m_path(path)
{
    // With no slash, or only a leading one, the file name stays empty.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        m_fileName = path.mid(slash + 1);
    m_title = QFileInfo(path).completeBaseName();
    // A new library's creation and an older one's upgrade run as a job.
    m_opened = !path.isEmpty() && StoreJob::openLibrary(m_database, path, host);
    // The context holds pointers into this object, so it is only usable while the document lives.
    m_context.database = &m_database;
    m_context.selectBuilder = &m_builder;
    m_context.specialFolders = &m_specialFolders;
    m_context.libraryPath = path;
    m_context.host = &host;
    m_context.properties = &properties;
    m_repositoryInfo.context = &m_context;
}

CLibraryDoc::~CLibraryDoc() = default;

_CTFiles_Entry* CLibraryDoc::Entry(int index)
{
    if (index < 0 || index >= EntryCount())
        return nullptr;
    if (_CTFiles_Entry* held = m_rows.Held(index))
        return held;
    // The entry is reset on every call so no earlier row's texts show through; the pointer
    // returned is overwritten by the next call.
    m_idOnly = _CTFiles_Entry();
    m_idOnly.idFile = m_rows.IdAt(index);
    return &m_idOnly;
}

int CLibraryDoc::LibraryFileCount()
{
    // Asked at every command-state update (focus and selection changes): a count of a large
    // library on the window's thread each time would be felt.
    const FileListRows::DataStamp stamp = FileListRows::Stamp(m_database);
    // The count is taken again on the first call, after a failed count of -1, or when the data
    // stamp has changed.
    if (m_fileCount < 0 || !stamp.Same(m_fileCountStamp)) {
        m_fileCount = PaneQueries::CountAllFiles(m_database);
        m_fileCountStamp = stamp;
    }
    return m_fileCount;
}

bool CLibraryDoc::IsConvertibleFileType(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    // The suffix is lowercased before the PDF test and the database's type lookup.
    if (extension.isEmpty() || extension == QLatin1String("pdf"))
        return false;
    return IsConvertibleFileTypeName(&m_database, extension);
}

bool CLibraryDoc::onCommand(int id)
{
    return id == Cmd::FileClose;
}

bool CLibraryDoc::hasCommand(int id) const
{
    return id == Cmd::FileClose;
}

bool CLibraryDoc::onUpdateCommand(CommandState& state)
{
    // The state is left as it is.
    Q_UNUSED(state);
    return false;
}
