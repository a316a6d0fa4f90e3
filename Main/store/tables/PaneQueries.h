#pragma once

#include "store/query/BoundSql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class CLibraryDatabase;
struct LibraryContext;

// The statements of the library window's panes: the browser pane's values and conditions, the
// tags pane's counts and criteria, and the status bar's total.
namespace PaneQueries {

// The browser pane's dimensions, carried by its combo items.
enum Dimension : int
{
    Author = 13000,
    Category = 13001,
    CreatedDay = 13003,
    ModifiedDay = 13004,
    FileType = 13005,
    CreatedMonth = 13006,
    ModifiedMonth = 13007,
    Subject = 13008,
    Title = 13010,
    CreatedYear = 13011,
    ModifiedYear = 13012,
};

struct DimensionInfo
{
    int code;
    const char* caption;
};
// In the order a combo lists them.
const std::vector<DimensionInfo>& Dimensions();
bool IsMonthDimension(int code);

// "Files.idFile in (...)" over the files of one collection-tree item, or empty for all files. A
// list's own limit and order stay inside, so they never cut a pane's values or counts.
BoundSql ScopeCondition(LibraryContext* context, quint32 itemData);

// The distinct, non-empty values of a dimension among the files in scope (the item's scope and
// the given conditions). Month dimensions give the month numbers that occur, in calendar order.
// False on a database error; values then holds what was read.
bool LoadDimensionValues(LibraryContext* context, quint32 itemData, const QList<BoundSql>& conditions,
                         int dimension, QStringList& values);
// The values statement of one dimension: each value once (grouped by the value column), the
// scope and conditions as given; empty for an unknown dimension.
// With neither scope nor conditions, WholeLibraryValuesStatement's where it has one.
BoundSql DimensionValuesStatement(const BoundSql& scope, const QList<BoundSql>& conditions, int dimension);
// The same values of the whole library read through an index, without a walk over every file;
// empty for a dimension without such a road.
BoundSql WholeLibraryValuesStatement(int dimension);
// The same on any connection to the library, with the scope given as ScopeCondition's text; for a
// worker thread with its own connection.
bool LoadDimensionValues(CLibraryDatabase& database, const BoundSql& scope, const QList<BoundSql>& conditions,
                         int dimension, QStringList& values);

// The values of several dimensions among the same files in one walk over them (for a scope or
// conditions that narrow the files; the whole library reads faster column by column): each
// dimension's values as LoadDimensionValues gives them. False on a database error.
BoundSql DimensionValuesTogetherStatement(const BoundSql& scope, const QList<BoundSql>& conditions,
                                          const std::vector<int>& dimensions);
bool LoadDimensionValuesTogether(CLibraryDatabase& database, const BoundSql& scope,
                                 const QList<BoundSql>& conditions, const std::vector<int>& dimensions,
                                 std::vector<QStringList>& values);

// The condition of one selected value. File types are looked up by name and never added; an
// unknown type matches nothing. Month values are month numbers 1 to 12.
BoundSql DimensionCondition(CLibraryDatabase& database, int dimension, const QString& value);

struct TagCount
{
    int idTag = 0;
    QString name;
    int total = 0;
};
// The tags carried by files in scope with their file counts, by name (sortColumn 0) or count (1).
bool LoadTagCounts(LibraryContext* context, quint32 itemData, const BoundSql& browserCriteria, int sortColumn,
                   bool ascending, std::vector<TagCount>& rows);
// What a count of the whole library learnt of its links, kept by the caller between counts on one
// connection (a pane worker's): while nothing was written, by this connection or another, the
// links' values are not checked again.
struct TagCountMemo
{
    qint64 ownChanges = -1;
    qint64 othersCommits = -1;
    qint64 low = 0;
    qint64 high = 0;
    // Every link valued from low to high holds a whole number.
    bool wholeNumbers = false;
};
bool LoadTagCounts(CLibraryDatabase& database, const BoundSql& scope, const BoundSql& browserCriteria,
                   int sortColumn, bool ascending, std::vector<TagCount>& rows, TagCountMemo* memo = nullptr);

// Which statement counts the tags: through Files (the scope has conditions on files, or some link
// names no file), else the links' index alone, with the range of ids when Files has no gaps.
struct TagCountRoute
{
    bool throughFiles = true;
    bool denseRange = false;
    qint64 low = 0;
    qint64 high = 0;
    // With the range: each link's value is checked to be a whole number.
    bool checkWhole = true;
};
BoundSql TagCountsStatement(const BoundSql& scope, const BoundSql& browserCriteria, int sortColumn,
                            bool ascending, const TagCountRoute& route);

// The tags pane's criteria for the selected tag ids: every tag (matchAll) or any of them, each file
// once. Empty without ids.
QString TagsCriteria(const QList<int>& tagIds, bool matchAll);

// Every file of the library; -1 on a database error.
int CountAllFiles(CLibraryDatabase& database);

} // namespace PaneQueries
