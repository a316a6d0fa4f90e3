/*
 * Stores smart collections as a SmartCollections row plus Conditions rows linked to it through
 * SmartCollections_has_Conditions. LoadRow reads the row's five columns and then queries its
 * linked conditions into the Field, Condition and Value arrays, so the loaded object holds the
 * whole rule set. Create and Update each run in one transaction: Create inserts the row, Update
 * clears the old links and rewrites the row, and both then call storeConditions. DeleteByID
 * removes the links and the row together.
 */
#include "store/tables/TSmartColl.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TableRows.h"

#include <algorithm>

CTSmartColl::CTSmartColl(LibraryContext* ctx) : CDBTable(ctx ? ctx->database : nullptr), context(ctx) {}

bool CTSmartColl::LoadRow()
{
    // A current statement with at least the five SmartCollections columns is required; otherwise
    // m_rowLoaded is cleared and no absent column is read.
    if (!m_query->HasStatement() || m_query->ColumnCount() < 5) {
        m_rowLoaded = false;
        return false;
    }
    return loadCurrentRow([this] {
        id = m_query->ColumnInt(0);
        Name = m_query->ColumnText(1);
        LimitToBool = m_query->ColumnInt(2);
        LimitToStr = m_query->ColumnText(3);
        LimitToCombo = m_query->ColumnInt(4);
        count = 0;
        // In the order they were stored, so that the editor shows the rules as they were written.
        CppSQLite3Query rules =
            LibraryConnection(*m_database)
                .Query(FormatSql(
                    "select distinct Conditions.* from Conditions, SmartCollections_has_Conditions where "
                    "Conditions.idCondition = SmartCollections_has_Conditions.Conditions_idCondition AND "
                    "SmartCollections_has_Conditions.SmartCollections_idSmartColl = %u order by "
                    "Conditions.idCondition;",
                    {quint32(id)}));
        // Rules past kMaxConditions are not read, so a row with twelve linked conditions loads as
        // ten. Column 0 of Conditions, its id, is skipped.
        for (; !rules.Eof() && count < kMaxConditions; rules.NextRow()) {
            Field[count] = rules.ColumnInt(1);
            Condition[count] = rules.ColumnInt(2);
            Value[count] = rules.ColumnText(3);
            ++count;
        }
    });
}

bool CTSmartColl::SelectAll()
{
    return Select(QStringLiteral("select * from SmartCollections"));
}

bool CTSmartColl::SelectByName(const QString& name)
{
    return Select(BoundSql(QStringLiteral("select * from SmartCollections where Name = ?;"), {name}));
}

bool CTSmartColl::SelectByID(int smartId)
{
    return SelectRow(FormatSql("select * from SmartCollections where idSmartColl = %u", {quint32(smartId)}));
}

bool CTSmartColl::deleteConditions(int smartId)
{
    return LibraryConnection(*m_database)
               .Execute(FormatSql(
                   "delete from SmartCollections_has_Conditions where SmartCollections_idSmartColl = %u",
                   {quint32(smartId)})) == 0;
}

bool CTSmartColl::storeConditions()
{
    // Fresh condition ids start above the largest one stored: with a maximum of 41 and three
    // conditions, ids 42, 43 and 44 are inserted. Stored conditions are not reused, since every
    // Update inserts new ones.
    const int first =
        LibraryConnection(*m_database).QueryInt(QStringLiteral("select max(idCondition) from Conditions;")) +
        1;
    // count is held to 0 to kMaxConditions, so the loop cannot index past the arrays.
    const int n = std::clamp(count, 0, kMaxConditions);
    for (int i = 0; i < n; ++i) {
        const quint32 conditionId = quint32(first + i);
        // The first failed insert ends the loop with false, and the caller's transaction then
        // keeps none of the inserts.
        if (LibraryConnection(*m_database)
                    .Execute(BoundSql(QStringLiteral("insert into Conditions values (?, ?, ?, ?);"),
                                      {conditionId, Field[i], Condition[i], Value[i]})) != 0 ||
            LibraryConnection(*m_database)
                    .Execute(FormatSql("insert into SmartCollections_has_Conditions values (%u, %u);",
                                       {quint32(id), conditionId})) != 0)
            return false;
    }
    return true;
}

bool CTSmartColl::Create(const QString& name)
{
    // One transaction: the largest id plus 1 is then ours alone, and a failure stores nothing.
    return ExecuteInTransactionKeepingId(m_database, id, [&] {
        {
            CppSQLite3Query taken =
                LibraryConnection(*m_database)
                    .Query(BoundSql(
                        QStringLiteral("select idSmartColl from SmartCollections where Name = ?;"), {name}));
            // A name already used by any smart collection refuses the create before an id is
            // chosen.
            if (!taken.Eof())
                return false;
        }
        if (id < 1)
            id = LibraryConnection(*m_database)
                     .QueryInt(QStringLiteral("select max(idSmartColl) from SmartCollections;")) +
                 1;
        Name = name;
        return LibraryConnection(*m_database)
                       .Execute(
                           BoundSql(QStringLiteral("insert into SmartCollections values (?, ?, ?, ?, ?);"),
                                    {quint32(id), Name, LimitToBool, LimitToStr, LimitToCombo})) == 0 &&
               storeConditions();
    });
}

bool CTSmartColl::Update()
{
    return ExecuteInTransaction(m_database, [&] {
        // The old links go first; without that step the new conditions would be added beside the
        // old ones and LoadRow would read both.
        return deleteConditions(id) &&
               LibraryConnection(*m_database)
                       .Execute(
                           BoundSql(QStringLiteral(
                                        "update SmartCollections set Name = ?, LimitToBool = ?, LimitToStr = "
                                        "?, LimitToCombo = ? where idSmartColl = ?;"),
                                    {Name, LimitToBool, LimitToStr, LimitToCombo, quint32(id)})) == 0 &&
               storeConditions();
    });
}

bool CTSmartColl::Rename()
{
    // A single statement with no transaction; only the Name column changes.
    return ExecuteStatement(m_database, [&] {
        return BoundSql(QStringLiteral("update SmartCollections set Name = ? where idSmartColl = ?;"),
                        {Name, quint32(id)});
    });
}

bool CTSmartColl::DeleteByID(int smartId)
{
    return ExecuteInTransaction(m_database, [&] {
        // The links go first, then the row, in one transaction.
        return deleteConditions(smartId) &&
               LibraryConnection(*m_database)
                       .Execute(FormatSql("delete from SmartCollections where idSmartColl = %u",
                                          {quint32(smartId)})) == 0;
    });
}
