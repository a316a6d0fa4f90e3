#pragma once

#include "store/query/BoundSql.h"

#include <functional>
#include <memory>

class CLibraryDatabase;
class CppSQLite3Query;

// The base of the table classes: a query over one table and the columns of its current row.
// The usual walk: a select function of the table class, then, while rowLoaded(), use the members
// and call MoveNext().
class CDBTable
{
public:
    explicit CDBTable(CLibraryDatabase* database);
    CDBTable(const CDBTable&) = delete;
    CDBTable& operator=(const CDBTable&) = delete;
    // Virtual, so that a table class deleted through its base finalizes its query.
    virtual ~CDBTable();

    // Reads the current row into the members: at the end of the rows true with rowLoaded() false;
    // false on a read error.
    virtual bool LoadRow() = 0;
    // Steps the query and loads the row; false when stepping raised.
    bool MoveNext();
    // Runs a caller-built SELECT as the table's query and loads its first row; false when it raised.
    bool Select(const BoundSql& sql);
    // As Select, for a statement of one row at most (by the table's key): the statement is
    // finished once the row is read. A record kept for a while (by a dialog, say) would otherwise
    // hold a read snapshot of the library, and this connection's next write would fail at once
    // as soon as another program had written.
    bool SelectRow(const BoundSql& sql);

    bool rowLoaded() const { return m_rowLoaded; }
    CLibraryDatabase* database() const { return m_database; }
    // Finalizes the query now: a record kept after its walk then holds no read snapshot of the
    // library, which would make this connection's next write fail once another program wrote.
    void FinishQuery();
    // The query; its type is complete only to the store's own code.
    CppSQLite3Query& query() { return *m_query; }

protected:
    // The body of a LoadRow: clears rowLoaded, returns true at the end of the rows, else runs read
    // (which reads the columns through m_query and may raise) and sets rowLoaded; false when read raised.
    bool loadCurrentRow(const std::function<void()>& read);

    CLibraryDatabase* m_database;
    std::unique_ptr<CppSQLite3Query> m_query;
    bool m_rowLoaded = false;
};
