#pragma once

#include "store/query/BoundSql.h"
#include "store/tables/CollectionItemData.h"
#include "store/tables/FileListSource.h"

#include <QList>
#include <QString>
#include <QStringList>

class CSelectBuilder;
class CTFiles;
class IStoreHost;
struct LibraryContext;

// The statement texts of the file list query.
namespace FileListTexts {
inline const QString kIdColumn = QStringLiteral("Files.idFile");
inline const QString kTagsColumn = QStringLiteral(
    "(select group_concat(Tags.Name,'; ') from Tags, Files_has_Tags where Files_has_Tags.Files_idFile = "
    "Files.idFile and Files_has_Tags.Tags_idTag = Tags.idTag) as TagsStr");
inline const QString kCollectionsColumn = QStringLiteral(
    "(select group_concat(Collections.Name,'; ') from Collections, Collections_has_Files where "
    "Collections_has_Files.Files_idFile = Files.idFile and Collections_has_Files.Collections_idCollection = "
    "Collections.idCollection) as CollectionsStr");
inline const QString kFilesTable = QStringLiteral("Files");
inline const QString kRowColumns = QStringLiteral("Files.*");
} // namespace FileListTexts

// Everything the file list's statement depends on: the collection pane's item, the browser and
// tags panes' criteria, the search box and the list's sort column.
struct FileListFilter
{
    quint32 itemData = CollectionItemData::kAllFiles;
    BoundSql browserCriteria;
    QString tagsCriteria;
    // The main frame's search field: 0 every field, 1 title, 2 author, 3 subject, 4 tags.
    int searchField = 0;
    bool tagsListed = false;
    QString searchText;
    int sortColumn = 0;
    bool ascending = true;
};

void BuildCollectionCriteria(quint32 itemData, CSelectBuilder& builder, LibraryContext* context);
void AddBrowserCriteria(const BoundSql& criteria, CSelectBuilder& builder);
void AddTagsCriteria(CSelectBuilder& builder, const QString& criteria);
void BuildQuickSearchCriteria(CSelectBuilder& builder, int searchField, bool tagsListed, const QString& text);
void BuildSortOrder(CSelectBuilder& builder, int column, bool ascending);
// The condition of the incomplete-properties list, from the host's six "UF" options.
QString IncompletePropertiesCondition(IStoreHost& host);

// Clears the builder and puts the whole list statement into it: the id and the two joined
// texts, the table, then every filter and the order, in that order.
void ComposeFileListQuery(CSelectBuilder& builder, const FileListFilter& filter, LibraryContext* context);
// The list statement with only the columns its order needs: the listed files' ids in list order.
void ComposeFileIdQuery(CSelectBuilder& builder, const FileListFilter& filter, LibraryContext* context);
// After the ids were read: the builder's columns become those of the row loading; tables,
// conditions, grouping and order stay.
void PrepareRowLoading(CSelectBuilder& builder);

// Reads the listed files' ids in list order into the document's rows (no texts yet; they are
// read as rows are shown), then leaves the list statement, prepared for the row loading, in the
// builder. False when a database error ended it; the ids gathered until then stay.
bool FillFileEntries(const FileListSource& doc, const FileListFilter& filter);

// Points the table object's query at the files of one collection-tree item; false when the
// statement came out empty. Database errors reach the caller.
bool SelectFilesOfCollection(LibraryContext* context, quint32 itemData, CTFiles& files);
// The ids of the files of one tree item; empty when it has none or the library cannot be read.
QList<int> FileIdsOfCollectionItem(LibraryContext* context, quint32 itemData);
// The paths of the files of one tree item (rows without a path left out); empty when it has none
// or the library cannot be read.
QStringList FilePathsOfCollectionItem(LibraryContext* context, quint32 itemData);
