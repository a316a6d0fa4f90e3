#include "store/tables/TCollections.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/IDListSql.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/IDData.h"
#include "store/tables/TableRows.h"

CTCollections::CTCollections(CLibraryDatabase* database) : CDBTable(database) {}

bool CTCollections::LoadRow()
{
    return loadCurrentRow([this] {
        id = m_query->ColumnInt(0);
        Name = m_query->ColumnText(1);
        parentId = m_query->ColumnInt(3);
    });
}

bool CTCollections::SelectChildren(int parent)
{
    if (parent == kAllCollections)
        return Select(QStringLiteral("select * from Collections order by Name collate PELLAM_NAMES;"));
    return Select(FormatSql(
        "select * from Collections where idParentCollection = %d order by Name collate PELLAM_NAMES;",
        {parent}));
}

QList<CTCollections::Child> CTCollections::Children(int parent)
{
    QList<Child> children;
    if (!SelectChildren(parent))
        return children;
    while (rowLoaded()) {
        children.append({id, Name});
        if (!MoveNext())
            break;
    }
    return children;
}

bool CTCollections::SelectByName(const QString& name)
{
    return Select(BoundSql(QStringLiteral("select * from Collections where Name = ?;"), {name}));
}

bool CTCollections::Add(const QString& name, int parent)
{
    if (!m_database)
        return false;
    try {
        CppSQLite3Query existing =
            LibraryConnection(*m_database)
                .Query(BoundSql(QStringLiteral("select * from Collections where Name = ?;"), {name}));
        if (!existing.Eof())
            return false;
        existing.Finalize();
        return LibraryConnection(*m_database)
                   .Execute(BoundSql(QStringLiteral("insert into Collections values (NULL, ?, NULL, ?)"),
                                     {name, parent})) == 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool CTCollections::HasChildren(int parent)
{
    if (!m_database)
        return true;
    try {
        return LibraryConnection(*m_database)
                   .QueryInt(FormatSql(
                       "SELECT COUNT (idParentCollection) FROM collections where idParentCollection = %d;",
                       {parent})) != 0;
    } catch (const CppSQLite3Exception&) {
        return true;
    }
}

bool CTCollections::Rename()
{
    return ExecuteStatement(m_database, [&] {
        return BoundSql(QStringLiteral("update Collections set Name = ? where idCollection = ?;"),
                        {Name, quint32(id)});
    });
}

bool CTCollections::GetCollectionsOfFiles(const QList<int>& fileIds, CIDData& record)
{
    return AppendIdNameRowsOfIds(
        m_database,
        "select distinct * from Collections, Collections_has_Files where "
        "Collections.idCollection = Collections_has_Files.Collections_idCollection AND (%s) "
        "group by Collections_has_Files.Collections_idCollection;",
        QStringLiteral("Collections_has_Files.Files_idFile"), fileIds, record);
}

bool CTCollections::GetCollectionsNotOfFiles(const QList<int>& fileIds, CIDData& record)
{
    return AppendIdNameRowsOfIds(m_database,
                                 "select * from Collections where idCollection NOT IN (select distinct "
                                 "Collections_idCollection from Collections_has_Files where %s);",
                                 QStringLiteral("Files_idFile"), fileIds, record);
}

bool CTCollections::DeleteByID(int collectionId)
{
    return ExecuteInTransaction(m_database, [&] {
        // The collection and everything below it: children left behind would be unreachable, their
        // names still taken. UNION ends also on a (damaged) cycle of parents.
        QList<int> subtree;
        {
            CppSQLite3Query rows =
                LibraryConnection(*m_database)
                    .Query(FormatSql(
                        "with recursive subtree(id) as (select %d union select Collections.idCollection from "
                        "Collections, subtree where Collections.idParentCollection = subtree.id) "
                        "select id from subtree;",
                        {collectionId}));
            for (; !rows.Eof(); rows.NextRow())
                subtree << rows.ColumnInt(0);
        }
        auto in = [&](const char* column) {
            return SqlArg::Raw(IdListCondition(QString::fromLatin1(column), subtree));
        };
        auto run = [&](const char* format, const char* column) {
            return LibraryConnection(*m_database).Execute(FormatSql(format, {in(column)})) == 0;
        };
        return run("delete from Collections_has_Files where %s", "Collections_idCollection") &&
               run("update WFolders set Collections_idCollection = 0 where %s", "Collections_idCollection") &&
               run("delete from Collections where %s", "idCollection");
    });
}
