/*
 * Reads id and name pairs for the collection pickers. Both lists go through one reader that
 * swallows query exceptions and returns what it has read so far.
 */
#include "store/tables/CollectionList.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/SqlFormat.h"

namespace {

QList<CollectionListEntry> readEntries(CLibraryDatabase* database, const QString& sql)
{
    QList<CollectionListEntry> entries;
    // A null or closed database gives an empty list without running a query.
    if (!database || !database->isOpen())
        return entries;
    try {
        // If a step throws mid-loop, the rows already appended are kept.
        for (CppSQLite3Query query = LibraryConnection(*database).Query(sql); !query.Eof(); query.NextRow())
            entries.append({query.ColumnInt(0), query.ColumnText(1)});
    } catch (const CppSQLite3Exception&) {
    }
    return entries;
}

} // namespace

QList<CollectionListEntry> ListChildCollections(CLibraryDatabase* database, int parent)
{
    // parent goes in through "%d", so -1 selects the rows whose idParentCollection is -1.
    return readEntries(database, FormatSql("SELECT idCollection, Name FROM Collections WHERE "
                                           "idParentCollection = %d ORDER BY Name collate PELLAM_NAMES",
                                           {parent}));
}

QList<CollectionListEntry> ListSmartCollections(CLibraryDatabase* database)
{
    // No ORDER BY, so rows come in the order SQLite returns them.
    return readEntries(database, QStringLiteral("SELECT idSmartColl, Name FROM SmartCollections"));
}
