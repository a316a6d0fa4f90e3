/*
 * Reads a collection-tree item's files as content-search candidates, and points a file list at a
 * given set of ids. ReadCandidates gets the item's criteria from BuildCollectionCriteria but
 * selects only the id, path and name. ListFilesById sets the ids first and then strips the list's
 * builder down to columns and the Files table.
 */
#include "store/tables/ContentSearchFiles.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/SelectBuilder.h"

namespace ContentSearchFiles {

bool ReadCandidates(LibraryContext* context, quint32 itemData, std::vector<Candidate>& files, QString* error)
{
    // files is emptied first, so every false return leaves it empty.
    files.clear();
    if (!context || !context->database)
        return false;
    CSelectBuilder builder;
    builder.AddColumn(FileListTexts::kIdColumn);
    builder.AddColumn(QStringLiteral("Files.Path"));
    builder.AddColumn(QStringLiteral("Files.Name"));
    builder.AddTable(FileListTexts::kFilesTable);
    BuildCollectionCriteria(itemData, builder, context);
    const BoundSql sql = builder.Build();
    // An empty build means there is nothing to search: false with no error text.
    if (sql.isEmpty())
        return false;
    try {
        CppSQLite3Query query = LibraryConnection(*context->database).Query(sql);
        for (; !query.Eof(); query.NextRow())
            files.push_back({query.ColumnInt(0), query.ColumnText(1), query.ColumnText(2)});
    } catch (const CppSQLite3Exception& failure) {
        files.clear();
        if (error)
            *error = failure.errorMessage();
        return false;
    }
    return true;
}

void ListFilesById(const FileListSource& doc, const QList<int>& ids)
{
    // The ids are copied into the row set in the order given.
    doc.Rows().SetIds(std::vector<int>(ids.cbegin(), ids.cend()));
    // No condition of the previous list may hide a found file when its row is read.
    CSelectBuilder& builder = doc.SelectBuilder();
    builder.Clear();
    // The builder keeps the row columns plus the tags and collections columns, and no criteria.
    builder.AddColumn(FileListTexts::kRowColumns);
    builder.AddColumn(FileListTexts::kTagsColumn);
    builder.AddColumn(FileListTexts::kCollectionsColumn);
    builder.AddTable(FileListTexts::kFilesTable);
}

} // namespace ContentSearchFiles
