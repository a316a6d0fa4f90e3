#include "store/tables/PaneQueries.h"

#include "store/query/NameOrder.h"
#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/FileListQuery.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/SelectBuilder.h"

#include <sqlite3.h>

#include <array>

namespace PaneQueries {

namespace {

struct DimensionSql
{
    int code;
    const char* value;     // the values column, without "distinct"
    bool text;             // values in the order of names (else of the grouping)
    const char* condition; // one selected value: its "?" is bound, the file type's "%d" is its id
};

const DimensionSql kDimensionSql[] = {
    {Author, "Files.Author", true, "(Files.Author = ?)"},
    {Category, "Files.Category", true, "(Files.Category = ?)"},
    {CreatedDay, "strftime('%d', Files.Created_TmStmp)", false, "(strftime('%d', Files.Created_TmStmp) = ?)"},
    {ModifiedDay, "strftime('%d', Files.Modified_TmStmp)", false,
     "(strftime('%d', Files.Modified_TmStmp) = ?)"},
    {FileType, "FExtensions.Name", true, "(Files.FExtensions_idFExtension = %d)"},
    {CreatedMonth, "strftime('%m', Files.Created_TmStmp)", false,
     "(strftime('%m', Files.Created_TmStmp) = ?)"},
    {ModifiedMonth, "strftime('%m', Files.Modified_TmStmp)", false,
     "(strftime('%m', Files.Modified_TmStmp) = ?)"},
    {Subject, "Files.Subject", true, "(Files.Subject = ?)"},
    {Title, "Files.Title", true, "(Files.Title = ?)"},
    {CreatedYear, "strftime('%Y', Files.Created_TmStmp)", false,
     "(strftime('%Y', Files.Created_TmStmp) = ?)"},
    {ModifiedYear, "strftime('%Y', Files.Modified_TmStmp)", false,
     "(strftime('%Y', Files.Modified_TmStmp) = ?)"},
};

const DimensionSql* FindDimension(int code)
{
    for (const DimensionSql& d : kDimensionSql) {
        if (d.code == code)
            return &d;
    }
    return nullptr;
}

} // namespace

const std::vector<DimensionInfo>& Dimensions()
{
    static const std::vector<DimensionInfo> dimensions = {
        {Author, "作者"},
        {Category, "类别"},
        {CreatedDay, "创建时间"},
        {ModifiedDay, "修改时间"},
        {FileType, "文件类型"},
        {CreatedMonth, "创建月份"},
        {ModifiedMonth, "修改月份"},
        {Subject, "主题"},
        {Title, "标题"},
        {CreatedYear, "创建年份"},
        {ModifiedYear, "修改年份"},
    };
    return dimensions;
}

bool IsMonthDimension(int code)
{
    return code == CreatedMonth || code == ModifiedMonth;
}

BoundSql ScopeCondition(LibraryContext* context, quint32 itemData)
{
    if (itemData == CollectionItemData::kAllFiles || itemData == 0)
        return BoundSql();
    if (CollectionItemData::IsCollection(itemData)) {
        // The collection's links alone: the outer statement already reads each file, and a join with
        // Files here would look every file up twice.
        return FormatSql(
            "Files.idFile in (select Collections_has_Files.Files_idFile from Collections_has_Files "
            "where Collections_has_Files.Collections_idCollection = %d)",
            {CollectionItemData::CollectionId(itemData)});
    }
    CSelectBuilder scope;
    scope.AddColumn(FileListTexts::kIdColumn);
    scope.AddTable(FileListTexts::kFilesTable);
    BuildCollectionCriteria(itemData, scope, context);
    const BoundSql sql = scope.Build();
    if (sql.isEmpty())
        return BoundSql();
    QString text = sql.text().trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return BoundSql(QStringLiteral("Files.idFile in (") + text.trimmed() + QLatin1Char(')'), sql.values());
}

bool LoadDimensionValues(LibraryContext* context, quint32 itemData, const QList<BoundSql>& conditions,
                         int dimension, QStringList& values)
{
    values.clear();
    if (!context || !context->database)
        return false;
    return LoadDimensionValues(*context->database, ScopeCondition(context, itemData), conditions, dimension,
                               values);
}

BoundSql WholeLibraryValuesStatement(int dimension)
{
    if (dimension == FileType) {
        // A lookup in Files_byFileType per type, not a type looked up per file.
        return BoundSql(QStringLiteral("select FExtensions.Name from FExtensions where exists (select 1 from "
                                       "Files where Files.FExtensions_idFExtension = "
                                       "FExtensions.idFExtension) group by FExtensions.Name order by ") +
                        NameOrder::collated(QStringLiteral("FExtensions.Name")) + QStringLiteral(" asc;"));
    }
    const char* column = nullptr;
    switch (dimension) {
    case Author:
        column = "Author";
        break;
    case Category:
        column = "Category";
        break;
    case Subject:
        column = "Subject";
        break;
    default:
        return BoundSql();
    }
    // Value by value through the column's index, each the least one above the one before: one seek
    // a value, where the grouping reads every file. The same values as the grouping's, which uses
    // the same comparison.
    return BoundSql(QStringLiteral("with recursive Value(v) as (select min(Files.%1) from Files union all "
                                   "select (select min(Files.%1) from Files where Files.%1 > Value.v) from "
                                   "Value where Value.v is not null) select v from Value where v is not "
                                   "null order by %2 asc, v asc;")
                        .arg(QLatin1String(column), NameOrder::collated(QStringLiteral("v"))));
}

BoundSql DimensionValuesStatement(const BoundSql& scope, const QList<BoundSql>& conditions, int dimension)
{
    const DimensionSql* d = FindDimension(dimension);
    if (!d)
        return BoundSql();
    if (scope.isEmpty() && conditions.isEmpty()) {
        const BoundSql whole = WholeLibraryValuesStatement(dimension);
        if (!whole.isEmpty())
            return whole;
    }
    CSelectBuilder builder;
    // The value alone: a tags column beside it would be made for every file before the grouping, and
    // nothing reads it.
    builder.AddColumn(QStringLiteral("distinct ") + QString::fromLatin1(d->value));
    builder.AddTable(FileListTexts::kFilesTable);
    if (dimension == FileType) {
        builder.AddTable(QStringLiteral("FExtensions"));
        builder.AddCondition(QStringLiteral("(Files.FExtensions_idFExtension = FExtensions.idFExtension)"));
    }
    builder.AddCondition(scope);
    for (const BoundSql& condition : conditions)
        builder.AddCondition(condition);
    // The grouping gives each value once, in the value's order, whatever order the rows lie in.
    builder.AddGroupBy(QString::fromLatin1(d->value));
    if (d->text)
        builder.AddOrderBy(NameOrder::collated(QString::fromLatin1(d->value)) + QStringLiteral(" asc"));
    return builder.Build();
}

namespace {

// One dimension's rows as the pane lists them: empty values left out, months as the numbers that
// occur, in calendar order.
class ValueList
{
public:
    ValueList(int dimension, QStringList& values) : m_month(IsMonthDimension(dimension)), m_values(values)
    {
        m_values.clear();
    }
    void add(const CppSQLite3Query& query, int column)
    {
        const QString value = query.ColumnIsNull(column) ? QString() : query.ColumnText(column);
        if (value.isEmpty())
            return;
        if (!m_month) {
            m_values << value;
            return;
        }
        const int number = value.toInt();
        if (number >= 1 && number <= 12)
            m_months[size_t(number)] = true;
    }
    void finish()
    {
        for (int m = 1; m <= 12 && m_month; ++m) {
            if (m_months[size_t(m)])
                m_values << QString::number(m);
        }
    }

private:
    bool m_month;
    QStringList& m_values;
    std::array<bool, 13> m_months{};
};

} // namespace

bool LoadDimensionValues(CLibraryDatabase& database, const BoundSql& scope, const QList<BoundSql>& conditions,
                         int dimension, QStringList& values)
{
    values.clear();
    const DimensionSql* d = FindDimension(dimension);
    if (!d || !database.isOpen())
        return false;
    const BoundSql statement = DimensionValuesStatement(scope, conditions, dimension);
    ValueList list(dimension, values);
    try {
        CppSQLite3Query query = LibraryConnection(database).Query(statement);
        for (; !query.Eof(); query.NextRow())
            list.add(query, 0);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    list.finish();
    return true;
}

BoundSql DimensionValuesTogetherStatement(const BoundSql& scope, const QList<BoundSql>& conditions,
                                          const std::vector<int>& dimensions)
{
    CSelectBuilder files;
    QString groupings;
    for (size_t i = 0; i < dimensions.size(); ++i) {
        const DimensionSql* d = FindDimension(dimensions[i]);
        if (!d)
            return BoundSql();
        files.AddColumn(QString::fromLatin1(d->value) + QStringLiteral(" as v%1").arg(i));
        // The third column orders the names; the other values stay in the grouping's order.
        groupings += QStringLiteral("%1select %2, v%2, %3 from Scope group by v%2")
                         .arg(i == 0 ? QString() : QStringLiteral(" union all "))
                         .arg(i)
                         .arg(d->text ? QStringLiteral("v%1").arg(i) : QStringLiteral("null"));
    }
    if (dimensions.empty())
        return BoundSql();
    // A file without its type row gives no type, as the join of the single statement leaves it out,
    // but still gives its other values.
    files.AddTable(QStringLiteral(
        "Files left join FExtensions on Files.FExtensions_idFExtension = FExtensions.idFExtension"));
    files.AddCondition(scope);
    for (const BoundSql& condition : conditions)
        files.AddCondition(condition);
    BoundSql inner = files.Build();
    QString text = inner.text().trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return BoundSql(QStringLiteral("with Scope as materialized (") + text + QStringLiteral(") ") + groupings +
                        QStringLiteral(" order by 1 asc, ") + NameOrder::collated(QStringLiteral("3")) +
                        QStringLiteral(" asc, 2 asc;"),
                    inner.values());
}

bool LoadDimensionValuesTogether(CLibraryDatabase& database, const BoundSql& scope,
                                 const QList<BoundSql>& conditions, const std::vector<int>& dimensions,
                                 std::vector<QStringList>& values)
{
    values.assign(dimensions.size(), QStringList());
    const BoundSql statement = DimensionValuesTogetherStatement(scope, conditions, dimensions);
    if (statement.isEmpty() || !database.isOpen())
        return false;
    std::vector<ValueList> lists;
    lists.reserve(dimensions.size());
    for (size_t i = 0; i < dimensions.size(); ++i)
        lists.emplace_back(dimensions[i], values[i]);
    try {
        CppSQLite3Query query = LibraryConnection(database).Query(statement);
        for (; !query.Eof(); query.NextRow()) {
            const int index = query.ColumnInt(0);
            if (index >= 0 && size_t(index) < lists.size())
                lists[size_t(index)].add(query, 1);
        }
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    for (ValueList& list : lists)
        list.finish();
    return true;
}

BoundSql DimensionCondition(CLibraryDatabase& database, int dimension, const QString& value)
{
    const DimensionSql* d = FindDimension(dimension);
    if (!d)
        return BoundSql();
    try {
        if (dimension == FileType) {
            int id = -1;
            CppSQLite3Query query = LibraryConnection(database).Query(
                BoundSql(QStringLiteral("select idFExtension from FExtensions where Name = ?;"), {value}));
            if (!query.Eof() && !query.ColumnIsNull(0))
                id = query.ColumnInt(0);
            return FormatSql(d->condition, {id});
        }
        const QString condition = QString::fromLatin1(d->condition);
        if (IsMonthDimension(dimension))
            return BoundSql(condition, {QString::asprintf("%.2d", value.toInt())});
        return BoundSql(condition, {value});
    } catch (const CppSQLite3Exception&) {
        return BoundSql();
    }
}

bool LoadTagCounts(LibraryContext* context, quint32 itemData, const BoundSql& browserCriteria, int sortColumn,
                   bool ascending, std::vector<TagCount>& rows)
{
    rows.clear();
    if (!context || !context->database)
        return false;
    return LoadTagCounts(*context->database, ScopeCondition(context, itemData), browserCriteria, sortColumn,
                         ascending, rows);
}

namespace {

// A read transaction around the statements of one count, so that the check of the links and the
// count see the same rows even while another connection writes.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(CLibraryDatabase& database) : m_connection(database)
    {
        m_connection.Execute(QStringLiteral("savepoint tag_counts;"));
    }
    ~ReadSnapshot()
    {
        try {
            m_connection.Execute(QStringLiteral("release tag_counts;"));
        } catch (const CppSQLite3Exception&) {
        }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    LibraryConnection m_connection;
};

// How the counts of the whole library may be read. Walking the links tag by tag through their
// index costs little; looking up the file of every link costs ten times more, as the lookups jump
// across the whole Files table once per tag. The lookup matters only for a link whose file row is
// gone, which the program's own deletes never leave (only another writer can).
enum class LinkCheck
{
    // Files holds every id from its least to its greatest: a link names a file exactly when its
    // value is a whole number in that range, which the index itself answers.
    DenseRange,
    // Every link names a file row (a walk of the links in file order found none without).
    NoneGone,
    // Some link names no file: only the join with Files gives the counts.
    SomeGone,
};

struct FileIds
{
    LinkCheck check = LinkCheck::SomeGone;
    qint64 low = 0;
    qint64 high = 0;
};

FileIds CheckLinks(CLibraryDatabase& database)
{
    FileIds ids;
    LibraryConnection connection(database);
    {
        // Each subquery on its own: min and max are read at the ends of the table, the count from its
        // pages, never row by row.
        CppSQLite3Query range = connection.Query(QStringLiteral(
            "select (select min(idFile) from Files), (select max(idFile) from Files), (select count(*) "
            "from Files);"));
        if (!range.Eof() && !range.ColumnIsNull(0) && !range.ColumnIsNull(1)) {
            ids.low = range.ColumnInt64(0);
            ids.high = range.ColumnInt64(1);
            // Unsigned: the span of two extreme ids does not fit a signed number.
            if (quint64(ids.high) - quint64(ids.low) + 1 == quint64(range.ColumnInt64(2))) {
                ids.check = LinkCheck::DenseRange;
                return ids;
            }
        }
    }
    // The range condition walks the links in the order of their key, by file, so the files are
    // looked up in order, each page of Files read once; it holds for every value a link can carry.
    const bool gone = connection.QueryInt(QStringLiteral(
                          "select exists (select 1 from Files_has_Tags where Files_idFile >= "
                          "-9223372036854775808 and Files_idFile not in (select idFile from Files));")) != 0;
    ids.check = gone ? LinkCheck::SomeGone : LinkCheck::NoneGone;
    return ids;
}

} // namespace

BoundSql TagCountsStatement(const BoundSql& scope, const BoundSql& browserCriteria, int sortColumn,
                            bool ascending, const TagCountRoute& route)
{
    const QString direction = ascending ? QStringLiteral(" asc") : QStringLiteral(" desc");
    // Equal names or counts in the order of the tags' ids, whichever plan ran.
    const QString order =
        (sortColumn == 1 ? QStringLiteral("total") : NameOrder::collated(QStringLiteral("Name"))) +
        direction + QStringLiteral(", idTag asc");
    if (!route.throughFiles) {
        // Tag by tag through Files_has_Tags_byTag, the links' index alone: a count of one index range
        // each, which costs half of a grouping over the same links. Tags without links are left out,
        // as the join leaves them; the counts are made once, not again for the condition.
        BoundSql count(QStringLiteral("select count(*) from Files_has_Tags where Files_has_Tags.Tags_idTag = "
                                      "Tags.idTag"));
        if (route.denseRange) {
            count = count + BoundSql(QStringLiteral(" and Files_has_Tags.Files_idFile between ? and ?"),
                                     {route.low, route.high});
            // A real number names no file; the cast tells a whole number. A text lies above the range.
            if (route.checkWhole)
                count += BoundSql(QStringLiteral(" and Files_has_Tags.Files_idFile = "
                                                 "cast(Files_has_Tags.Files_idFile as integer)"));
        }
        return QStringLiteral("with Counted as materialized (select Tags.idTag as idTag, Tags.Name as Name, "
                              "(") +
               count +
               QStringLiteral(") as total from Tags) select idTag, Name, total from Counted where total > 0 "
                              "order by ") +
               order + QStringLiteral(";");
    }
    CSelectBuilder builder;
    builder.AddColumn(QStringLiteral("Tags.idTag"));
    builder.AddColumn(QStringLiteral("Tags.Name"));
    builder.AddColumn(QStringLiteral("count(*) as total"));
    builder.AddTable(QStringLiteral("Tags"));
    builder.AddTable(QStringLiteral("Files_has_Tags"));
    builder.AddTable(FileListTexts::kFilesTable);
    builder.AddCondition(QStringLiteral("Files_has_Tags.Tags_idTag = Tags.idTag"));
    builder.AddCondition(QStringLiteral("Files_has_Tags.Files_idFile = Files.idFile"));
    // The plan starts from the files in scope and reads their links by file.
    builder.AddCondition(scope);
    AddBrowserCriteria(browserCriteria, builder);
    builder.AddGroupBy(QStringLiteral("Tags.idTag"));
    builder.AddOrderBy(
        (sortColumn == 1 ? QStringLiteral("total") : NameOrder::collated(QStringLiteral("Tags.Name"))) +
        direction);
    builder.AddOrderBy(QStringLiteral("Tags.idTag asc"));
    return builder.Build();
}

namespace {

// Whether every link valued in the range holds a whole number, from the memo while nothing was
// written since it was made, else read (a walk of the links with a check of each) and kept in it.
// Called inside the count's read snapshot, which the stamp then describes.
bool LinksAreWholeNumbers(CLibraryDatabase& database, qint64 low, qint64 high, TagCountMemo& memo)
{
    LibraryConnection connection(database);
    const qint64 othersCommits = connection.QueryInt(QStringLiteral("PRAGMA data_version;"));
    const qint64 ownChanges = sqlite3_total_changes64(database.db().handle());
    if (memo.ownChanges == ownChanges && memo.othersCommits == othersCommits && memo.low == low &&
        memo.high == high)
        return memo.wholeNumbers;
    memo.wholeNumbers =
        connection.QueryInt(BoundSql(QStringLiteral("select exists (select 1 from Files_has_Tags where "
                                                    "Files_idFile between ? and ? and Files_idFile <> "
                                                    "cast(Files_idFile as integer));"),
                                     {low, high})) == 0;
    memo.ownChanges = ownChanges;
    memo.othersCommits = othersCommits;
    memo.low = low;
    memo.high = high;
    return memo.wholeNumbers;
}

} // namespace

bool LoadTagCounts(CLibraryDatabase& database, const BoundSql& scope, const BoundSql& browserCriteria,
                   int sortColumn, bool ascending, std::vector<TagCount>& rows, TagCountMemo* memo)
{
    rows.clear();
    if (!database.isOpen())
        return false;
    try {
        ReadSnapshot snapshot(database);
        TagCountRoute route;
        if (scope.isEmpty() && browserCriteria.isEmpty()) {
            const FileIds ids = CheckLinks(database);
            route.throughFiles = ids.check == LinkCheck::SomeGone;
            route.denseRange = ids.check == LinkCheck::DenseRange;
            route.low = ids.low;
            route.high = ids.high;
            if (route.denseRange && memo)
                route.checkWhole = !LinksAreWholeNumbers(database, ids.low, ids.high, *memo);
        }
        CppSQLite3Query query = LibraryConnection(database).Query(
            TagCountsStatement(scope, browserCriteria, sortColumn, ascending, route));
        while (!query.Eof()) {
            TagCount row;
            row.idTag = query.ColumnIsNull(0) ? 0 : query.ColumnInt(0);
            row.name = query.ColumnIsNull(1) ? QString() : query.ColumnText(1);
            row.total = query.ColumnInt(2);
            rows.push_back(row);
            query.NextRow();
        }
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    return true;
}

QString TagsCriteria(const QList<int>& tagIds, bool matchAll)
{
    if (tagIds.isEmpty())
        return QString();
    // The pane's criteria come with the table Files_has_Tags in the list's statement: one link row
    // of each file is joined (the first tag's, or any selected tag's), so files are not multiplied.
    QString text;
    if (matchAll) {
        text = FormatSql("(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag = %d",
                         {tagIds.first()});
        // The other tags are looked for by the link's file, not the file's row: the check then runs
        // on the first tag's links alone, and only the files that carry every tag are read.
        for (qsizetype i = 1; i < tagIds.size(); ++i) {
            text +=
                FormatSql(" and exists (select Files_has_Tags.Files_idFile from Files_has_Tags as T where "
                          "T.Files_idFile = Files_has_Tags.Files_idFile and T.Tags_idTag = %d)",
                          {tagIds[i]});
        }
        return text + QLatin1Char(')');
    }
    QStringList ids;
    for (int id : tagIds)
        ids << QString::number(id);
    return QStringLiteral("(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag in (") +
           ids.join(QLatin1Char(',')) + QStringLiteral("))");
}

int CountAllFiles(CLibraryDatabase& database)
{
    if (!database.isOpen())
        return -1;
    try {
        return LibraryConnection(database).QueryInt(QStringLiteral("select count (*) from Files;"));
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

} // namespace PaneQueries
