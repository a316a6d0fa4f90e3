#include "store/tables/FileListQuery.h"

#include "store/host/StoreHost.h"
#include "store/query/NameOrder.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TFiles.h"
#include "store/tables/TSmartColl.h"

#include "Platform/threads/JoinableThread.h"

#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace CollectionItemData;

namespace {

// "LIKE ?" with the pattern %text%; "%" and "_" in the text keep their LIKE meaning.
BoundSql LikeAnywhere(const QString& text)
{
    return BoundSql(QStringLiteral("LIKE ?"), {QLatin1Char('%') + text + QLatin1Char('%')});
}

int HighestFileId(const FileListSource& doc)
{
    return LibraryConnection(doc.Database()).QueryInt(QStringLiteral("select max(idFile) from Files;"));
}

// Room for every file at once, from the highest id: a look-up in the table's key instead of the
// count's walk over every row.
size_t ExpectedRowCount(const FileListSource& doc)
{
    constexpr int kMostReserved = 2000000;
    return size_t(qBound(0, HighestFileId(doc), kMostReserved));
}

} // namespace

QString IncompletePropertiesCondition(IStoreHost& host)
{
    struct Option
    {
        const char* name;
        const char* first;
        const char* second; // %s stands for the text so far
    };
    static const Option options[] = {
        {"UFTitle", " Files.Title LIKE '' ", nullptr},
        {"UFAuthor", " Files.Author LIKE '' ", " %s or Files.Author LIKE '' "},
        {"UFSubject", " Files.Subject LIKE '' ", " %s or Files.Subject LIKE '' "},
        {"UFCategories", " Files.Category LIKE ''", "%s or Files.Category LIKE '' "},
        {"UFTags", "(idFile not in (select Files_idFile from Files_has_Tags))",
         "(idFile not in (select Files_idFile from Files_has_Tags) or (%s))"},
        {"UFCollections", "(idFile not in (select Files_idFile from Collections_has_Files))",
         "(idFile not in (select Files_idFile from Collections_has_Files) or (%s))"},
    };
    QString text;
    for (const Option& option : options) {
        if (host.option(QString::fromLatin1(option.name), 1).toInt() != 1)
            continue;
        if (text.isEmpty() || !option.second) {
            text = QString::fromLatin1(option.first);
        } else {
            QString form = QString::fromLatin1(option.second);
            text = form.replace(QLatin1String("%s"), text);
        }
    }
    return text.isEmpty() ? QStringLiteral("idFile = -1") : text;
}

void BuildCollectionCriteria(quint32 itemData, CSelectBuilder& builder, LibraryContext* context)
{
    if (IsTypeGroup(itemData)) {
        builder.AddTable(QStringLiteral("FExtensions"));
        builder.AddCondition(QStringLiteral("(FExtensions.MFilters_idMfilter = %1 and "
                                            "Files.FExtensions_idFExtension = FExtensions.idFExtension)")
                                 .arg(itemData - kTypeGroupBase));
    } else if (IsCollection(itemData)) {
        builder.AddTable(QStringLiteral("Collections_has_Files"));
        builder.AddCondition(QStringLiteral("(Collections_has_Files.Collections_idCollection = %1 and "
                                            "Collections_has_Files.Files_idFile = Files.idFile)")
                                 .arg(CollectionId(itemData)));
    } else if (IsSmartCollection(itemData)) {
        if (context) {
            CTSmartColl smart(context);
            BuildSmartCollectionCriteria(smart, int(itemData - kSmartCollectionBase), builder);
        }
    } else if (itemData == kIncompleteProperties) {
        // Without a host the options keep their defaults.
        DefaultStoreHost defaults;
        builder.AddCondition(
            IncompletePropertiesCondition(context && context->host ? *context->host : defaults));
    } else if (itemData == kLastModified) {
        builder.AddOrderBy(QStringLiteral("Files.ModifiedHi desc"));
        builder.AddOrderBy(QStringLiteral("Files.ModifiedLo desc"));
        builder.AddLimit(QStringLiteral("limit 25"));
    } else if (itemData == kLastAdded) {
        builder.AddOrderBy(QStringLiteral("Files.AddedHi desc"));
        builder.AddOrderBy(QStringLiteral("Files.AddedLo desc"));
        builder.AddLimit(QStringLiteral("limit 25"));
    }
}

void AddBrowserCriteria(const BoundSql& criteria, CSelectBuilder& builder)
{
    if (!criteria.isEmpty())
        builder.AddCondition(criteria);
}

void AddTagsCriteria(CSelectBuilder& builder, const QString& criteria)
{
    if (criteria.isEmpty())
        return;
    builder.AddTable(QStringLiteral("Files_has_Tags"));
    builder.AddCondition(criteria);
    builder.AddGroupBy(QStringLiteral("Files.idFile"));
}

void BuildQuickSearchCriteria(CSelectBuilder& builder, int searchField, bool tagsListed, const QString& text)
{
    if (text.isEmpty())
        return;
    const BoundSql like = LikeAnywhere(text);
    const BoundSql tagMatch =
        QStringLiteral("Files_has_Tags.Files_idFile = Files.idFile and "
                       "Files_has_Tags.Tags_idTag in (select Tags.idTag from Tags where "
                       "Tags.Name ") +
        like + QStringLiteral(")");
    const BoundSql fields = QStringLiteral("(Files.Name ") + like + QStringLiteral(") or (Files.Title ") +
                            like + QStringLiteral(") or (Files.Author ") + like +
                            QStringLiteral(") or (Files.Subject ") + like +
                            QStringLiteral(") or (Files.Comments ") + like + QStringLiteral(")");
    switch (searchField) {
    case 0:
        if (tagsListed) {
            builder.AddTable(QStringLiteral("Files_has_Tags"));
            builder.AddCondition(QStringLiteral("(") + fields + QStringLiteral(" or (") + tagMatch +
                                 QStringLiteral("))"));
        } else {
            builder.AddCondition(QStringLiteral("(") + fields + QStringLiteral(")"));
        }
        builder.AddGroupBy(QStringLiteral("Files.idFile"));
        break;
    case 1:
        builder.AddCondition(QStringLiteral("Files.Title ") + like);
        break;
    case 2:
        builder.AddCondition(QStringLiteral("Files.Author ") + like);
        break;
    case 3:
        builder.AddCondition(QStringLiteral("Files.Subject ") + like);
        break;
    case 4:
        builder.AddTable(QStringLiteral("Files_has_Tags"));
        builder.AddCondition(tagMatch);
        break;
    default:
        break;
    }
}

void BuildSortOrder(CSelectBuilder& builder, int column, bool ascending)
{
    const QString direction = ascending ? QStringLiteral(" asc") : QStringLiteral(" desc");
    auto single = [&](const char* key) { builder.AddOrderBy(QString::fromLatin1(key) + direction); };
    // Texts in the order of names, not of their UTF-16 bytes.
    auto text = [&](const char* key) {
        builder.AddOrderBy(NameOrder::collated(QString::fromLatin1(key)) + direction);
    };
    auto halves = [&](const char* high, const char* low) {
        builder.AddOrderBy(QString::fromLatin1(high) + direction + QStringLiteral(", ") +
                           QString::fromLatin1(low) + direction);
    };
    switch (column) {
    case 1:
        text("lower(Files.Title)");
        break;
    case 2:
        text("lower(Files.Author)");
        break;
    case 3:
        text("lower(Files.Subject)");
        break;
    case 4:
        text("lower(TagsStr)");
        break;
    case 5:
        text("lower(CollectionsStr)");
        break;
    case 6:
        builder.AddColumn(QStringLiteral("FExtensions.Name"));
        builder.AddTable(QStringLiteral("FExtensions"));
        builder.AddCondition(QStringLiteral("Files.FExtensions_idFExtension = FExtensions.idFExtension"));
        text("lower(FExtensions.Name)");
        break;
    case 7:
        halves("Files.SizeHi", "Files.SizeLo");
        break;
    case 8:
        text("lower(Files.Category)");
        break;
    case 9:
        text("lower(Files.Path)");
        break;
    case 10:
        halves("Files.CreatedHi", "Files.CreatedLo");
        break;
    case 11:
        halves("Files.ModifiedHi", "Files.ModifiedLo");
        break;
    case 12:
        halves("Files.AddedHi", "Files.AddedLo");
        break;
    case 13:
        halves("Files.AccessedHi", "Files.AccessedLo");
        break;
    case 14:
        single("Files.Attributes");
        break;
    case 15:
        text("lower(Files.Comments)");
        break;
    default:
        // Equal names by id, so that the one order is the other reversed. FillFileEntries sorts
        // these lists itself, several times quicker than the statement's sorter.
        builder.AddOrderBy(NameOrder::collated(QStringLiteral("Files.Name")) + direction +
                           QStringLiteral(", Files.idFile") + direction);
        break;
    }
}

void ComposeFileListQuery(CSelectBuilder& builder, const FileListFilter& filter, LibraryContext* context)
{
    builder.Clear();
    builder.AddColumn(FileListTexts::kIdColumn);
    builder.AddColumn(FileListTexts::kTagsColumn);
    builder.AddColumn(FileListTexts::kCollectionsColumn);
    builder.AddTable(FileListTexts::kFilesTable);
    BuildCollectionCriteria(filter.itemData, builder, context);
    AddBrowserCriteria(filter.browserCriteria, builder);
    AddTagsCriteria(builder, filter.tagsCriteria);
    BuildQuickSearchCriteria(builder, filter.searchField, filter.tagsListed, filter.searchText);
    BuildSortOrder(builder, filter.sortColumn, filter.ascending);
}

void PrepareRowLoading(CSelectBuilder& builder)
{
    CSelectBuilder rows;
    rows.AddColumn(FileListTexts::kRowColumns);
    rows.AddColumn(FileListTexts::kTagsColumn);
    rows.AddColumn(FileListTexts::kCollectionsColumn);
    for (const QString& table : builder.tables())
        rows.AddTable(table);
    for (const BoundSql& condition : builder.conditions())
        rows.AddCondition(condition);
    for (const QString& term : builder.groupBy())
        rows.AddGroupBy(term);
    for (const QString& term : builder.orderBy())
        rows.AddOrderBy(term);
    for (const QString& term : builder.limits())
        rows.AddLimit(term);
    builder = rows;
}

namespace {

// The list statement with the columns the order needs instead of all of them.
void KeepOrderColumns(const CSelectBuilder& list, int sortColumn, CSelectBuilder& builder)
{
    builder.Clear();
    // The joined texts stay only where the order reads them; every other column the order adds
    // (the type's name) stays as the list statement has it.
    for (const QString& column : list.columns()) {
        const bool orders = (column == FileListTexts::kTagsColumn && sortColumn == 4) ||
                            (column == FileListTexts::kCollectionsColumn && sortColumn == 5);
        if (orders || (column != FileListTexts::kTagsColumn && column != FileListTexts::kCollectionsColumn))
            builder.AddColumn(column);
    }
    for (const QString& table : list.tables())
        builder.AddTable(table);
    for (const BoundSql& condition : list.conditions())
        builder.AddCondition(condition);
    for (const QString& term : list.groupBy())
        builder.AddGroupBy(term);
    for (const QString& term : list.orderBy())
        builder.AddOrderBy(term);
    for (const QString& term : list.limits())
        builder.AddLimit(term);
}

bool SortsByName(const CSelectBuilder& list, int sortColumn)
{
    return (sortColumn < 1 || sortColumn > 15) && list.limits().isEmpty();
}

// A long list is read and sorted in parts side by side, each on a thread and a connection of its
// own; at most this many, and none of fewer files than kFilesPerPart.
constexpr int kMostNameParts = 4;
constexpr int kFilesPerPart = 16384;

// The library's file when the list may be read on other connections: they see neither this
// one's open transaction nor a library without a file.
QString FileForOtherConnections(CLibraryDatabase& database)
{
    sqlite3* handle = database.db().handle();
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file || sqlite3_get_autocommit(handle) == 0)
        return QString();
    return QString::fromUtf8(file);
}

// A reader for one pass over a table, which never reads a page twice: a cache of a few pages
// (the path from the root to a leaf) instead of the reader's megabytes.
bool OpenReaderForOnePass(CLibraryDatabase& reader, const QString& file)
{
    if (!reader.OpenReader(file))
        return false;
    try {
        LibraryConnection(reader).Execute(QStringLiteral("PRAGMA cache_size = 64;"));
    } catch (const CppSQLite3Exception&) {
    }
    return true;
}

// The files that range picks among the listed ones, with their names, sorted; false when the
// library could not be read (the names read until then stay).
bool ReadNamePart(CLibraryDatabase& database, const CSelectBuilder& unsorted, const BoundSql& range,
                  size_t expected, NameOrder::NameSort& names)
{
    CSelectBuilder part = unsorted;
    if (!range.isEmpty())
        part.AddCondition(range);
    constexpr size_t kUnitsPerName = 24;
    names.reserve(expected, expected * kUnitsPerName);
    bool read = true;
    try {
        CppSQLite3Query query = LibraryConnection(database).Query(part.Build());
        for (; !query.Eof(); query.NextRow())
            names.append(query.ColumnInt(0), query.ColumnTextView(1));
    } catch (const CppSQLite3Exception&) {
        read = false;
    }
    names.sort();
    return read;
}

// Runs each task, the first on this thread and the others on threads of their own (here too when
// no thread can be made), and returns when all have ended.
void RunSideBySide(const std::vector<std::function<void()>>& tasks)
{
    std::vector<JoinableThread> threads;
    for (size_t i = 1; i < tasks.size(); ++i)
        threads.emplace_back(QStringLiteral("FileListNames"), tasks[i]);
    if (!tasks.empty())
        tasks.front()();
    for (size_t i = 0; i < threads.size(); ++i) {
        if (threads[i].joinable())
            threads[i].join();
        else
            tasks[i + 1]();
    }
}

// The listed files' ids in the name order, read unsorted with their names and sorted here: the
// statement's sorter takes several times as long for a million names, calling the collation for
// each comparison. A long list is read in parts of equal id ranges side by side, then merged.
std::vector<int> ReadIdsInNameOrder(const FileListSource& doc, const CSelectBuilder& list, bool ascending,
                                    bool& ok)
{
    CSelectBuilder unsorted;
    unsorted.AddColumn(FileListTexts::kIdColumn);
    unsorted.AddColumn(QStringLiteral("Files.Name"));
    for (const QString& table : list.tables())
        unsorted.AddTable(table);
    for (const BoundSql& condition : list.conditions())
        unsorted.AddCondition(condition);
    for (const QString& term : list.groupBy())
        unsorted.AddGroupBy(term);
    CLibraryDatabase& database = doc.Database();
    const int highest = std::max(HighestFileId(doc), 0);
    const QString file = FileForOtherConnections(database);
    const int count =
        file.isEmpty()
            ? 1
            : std::clamp(std::min(highest / kFilesPerPart, QThread::idealThreadCount()), 1, kMostNameParts);
    // Ids below 1 go to the first part, those above the highest to the last.
    const qint64 span = (qint64(highest) + count - 1) / count;
    const auto range = [&](int part) {
        const qint64 first = 1 + part * span;
        if (count == 1)
            return BoundSql();
        if (part == 0)
            return BoundSql(QStringLiteral("Files.idFile < ?"), {first + span});
        if (part == count - 1)
            return BoundSql(QStringLiteral("Files.idFile >= ?"), {first});
        return BoundSql(QStringLiteral("Files.idFile >= ? and Files.idFile < ?"), {first, first + span});
    };
    constexpr qint64 kMostReserved = 2000000;
    const size_t expected = size_t(std::min(span, kMostReserved));
    std::vector<NameOrder::NameSort> parts(static_cast<size_t>(count));
    std::vector<char> read(parts.size(), 0);
    if (count == 1) {
        read[0] = ReadNamePart(database, unsorted, range(0), expected, parts[0]);
    } else {
        // This thread's part too is read on a connection of its own: the window's connection maps
        // the file, and a page first mapped costs more than one copied into a small cache.
        std::vector<std::function<void()>> reads;
        for (int part = 0; part < count; ++part) {
            reads.push_back([&, part] {
                CLibraryDatabase reader;
                if (OpenReaderForOnePass(reader, file))
                    read[size_t(part)] =
                        ReadNamePart(reader, unsorted, range(part), expected, parts[size_t(part)]);
            });
        }
        RunSideBySide(reads);
        // A part its own connection could not read (the library busy, say) is read again here.
        for (int part = 0; part < count; ++part) {
            if (!read[size_t(part)]) {
                parts[size_t(part)] = NameOrder::NameSort();
                read[size_t(part)] =
                    ReadNamePart(database, unsorted, range(part), expected, parts[size_t(part)]);
            }
        }
    }
    ok = ok && std::all_of(read.begin(), read.end(), [](char partRead) { return partRead != 0; });
    const NameOrder::NameMerge merge(parts, parts.size());
    std::vector<int> listed(merge.size());
    std::vector<std::function<void()>> pieces;
    for (size_t piece = 0; piece < merge.pieces(); ++piece)
        pieces.push_back([&, piece] { merge.mergePiece(piece, listed.data()); });
    RunSideBySide(pieces);
    if (!ascending)
        std::reverse(listed.begin(), listed.end());
    return listed;
}

} // namespace

void ComposeFileIdQuery(CSelectBuilder& builder, const FileListFilter& filter, LibraryContext* context)
{
    CSelectBuilder list;
    ComposeFileListQuery(list, filter, context);
    KeepOrderColumns(list, filter.sortColumn, builder);
}

bool FillFileEntries(const FileListSource& doc, const FileListFilter& filter)
{
    bool ok = true;
    doc.RemoveAllEntries();
    CSelectBuilder& builder = doc.SelectBuilder();
    try {
        ComposeFileListQuery(builder, filter, doc.Context());
        CSelectBuilder ids;
        KeepOrderColumns(builder, filter.sortColumn, ids);
        const BoundSql sql = ids.Build();
        if (!sql.isEmpty() && doc.Database().isOpen() && SortsByName(builder, filter.sortColumn)) {
            std::vector<int> listed = ReadIdsInNameOrder(doc, builder, filter.ascending, ok);
            doc.Rows().SetIds(std::move(listed));
        } else if (!sql.isEmpty() && doc.Database().isOpen()) {
            std::vector<int> listed;
            // Room for every file at once: a large list then never copies its ids while it grows.
            listed.reserve(ExpectedRowCount(doc));
            try {
                CppSQLite3Query query = LibraryConnection(doc.Database()).Query(sql);
                for (; !query.Eof(); query.NextRow())
                    listed.push_back(query.ColumnInt(0));
            } catch (const CppSQLite3Exception&) {
                ok = false;
            }
            listed.shrink_to_fit();
            doc.Rows().SetIds(std::move(listed));
        }
    } catch (const CppSQLite3Exception&) {
        ok = false;
    }
    PrepareRowLoading(builder);
    return ok;
}

bool SelectFilesOfCollection(LibraryContext* context, quint32 itemData, CTFiles& files)
{
    CSelectBuilder builder;
    builder.AddTable(FileListTexts::kFilesTable);
    BuildCollectionCriteria(itemData, builder, context);
    const BoundSql sql = builder.Build();
    if (sql.isEmpty())
        return false;
    return files.Select(sql);
}

namespace {

// Each file of one tree item, in the statement's order; false when the library cannot be read.
bool ForEachFileOfCollectionItem(LibraryContext* context, quint32 itemData,
                                 const std::function<void(const CTFiles&)>& visit)
{
    CTFiles files(context);
    try {
        if (!SelectFilesOfCollection(context, itemData, files))
            return true;
        for (; files.rowLoaded(); files.MoveNext())
            visit(files);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    return true;
}

} // namespace

QList<int> FileIdsOfCollectionItem(LibraryContext* context, quint32 itemData)
{
    QList<int> ids;
    if (!ForEachFileOfCollectionItem(context, itemData, [&ids](const CTFiles& file) { ids << file.idFile; }))
        ids.clear();
    return ids;
}

QStringList FilePathsOfCollectionItem(LibraryContext* context, quint32 itemData)
{
    QStringList paths;
    const bool read = ForEachFileOfCollectionItem(context, itemData, [&paths](const CTFiles& file) {
        if (!file.Path.isEmpty())
            paths << file.Path;
    });
    if (!read)
        paths.clear();
    return paths;
}
