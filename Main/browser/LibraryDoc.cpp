#include "LibraryDoc.h"

#include "CommandIds.h"
#include "CppSQLite3Exception.h"

#include <QFileInfo>

CLibraryDoc::CLibraryDoc(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        m_fileName = path.mid(slash + 1);
    m_title = QFileInfo(path).completeBaseName();
    try {
        m_opened = !path.isEmpty() && m_database.Open(path);
    } catch (const CppSQLite3Exception&) {
        m_opened = false;
    }
    if (m_opened)
        EnsureListIndexes();
    m_context.database = &m_database;
    m_context.selectBuilder = &m_builder;
    m_context.specialFolders = &m_specialFolders;
    m_context.libraryPath = path;
    m_repositoryInfo.context = &m_context;
}

CLibraryDoc::~CLibraryDoc() = default;

void CLibraryDoc::EnsureListIndexes()
{
    // The whole list is sorted at every reload: in memory, with room for a large library's pages.
    try {
        m_database.Execute(QStringLiteral("PRAGMA temp_store = MEMORY;"));
        m_database.Execute(QStringLiteral("PRAGMA cache_size = -32768;"));
        m_database.Query(QStringLiteral("PRAGMA mmap_size = 268435456;"));
    } catch (const CppSQLite3Exception&) {
    }
    // The list's collections column looks the links up by file; the table's own key starts with
    // the collection, so without this index every row of the list would scan all links.
    try {
        m_database.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS Collections_has_Files_byFile ON "
                                          "Collections_has_Files (Files_idFile);"));
    } catch (const CppSQLite3Exception&) {
        // A library opened read-only lists slower, nothing more.
    }
}

_CTFiles_Entry* CLibraryDoc::Entry(int index)
{
    return index >= 0 && index < EntryCount() ? &m_entries[size_t(index)] : nullptr;
}

bool CLibraryDoc::IsConvertibleFileType(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty() || extension == QLatin1String("pdf"))
        return false;
    try {
        CppSQLite3Query query = m_database.Query(QStringLiteral(
            "select * from FExtensions where (MFilters_idMfilter = 2) OR (MFilters_idMfilter = 3) "
            "OR (MFilters_idMfilter = 4) OR (MFilters_idMfilter = 5)"));
        int nameColumn = -1;
        for (int c = 0; c < query.ColumnCount(); ++c) {
            if (query.ColumnName(c).compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                nameColumn = c;
        }
        if (nameColumn < 0)
            return false;
        for (; !query.Eof(); query.NextRow()) {
            if (query.ColumnText(nameColumn) == extension)
                return true;
        }
    } catch (const CppSQLite3Exception&) {
    }
    return false;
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
    Q_UNUSED(state);
    return false;
}
