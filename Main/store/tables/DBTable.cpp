/*
 * Base of the table readers. It holds one query object, always allocated, and a flag telling
 * whether the current row was loaded. Select opens a statement and loads its first row, and
 * MoveNext steps and loads the next one. SelectRow reads one row and then finalizes.
 * loadCurrentRow runs a reader over the current row and turns its exceptions into false.
 */
#include "store/tables/DBTable.h"

#include "store/schema/LibraryConnection.h"
#include "store/schema/LibraryDatabase.h"
#include "store/sql/CppSQLite3Exception.h"
#include "store/sql/CppSQLite3Query.h"

// m_query is never null, so FinishQuery and the row calls need no check.
CDBTable::CDBTable(CLibraryDatabase* database)
    : m_database(database), m_query(std::make_unique<CppSQLite3Query>())
{}

CDBTable::~CDBTable()
{
    FinishQuery();
}

void CDBTable::FinishQuery()
{
    m_query->Finalize();
}

bool CDBTable::MoveNext()
{
    // The flag is cleared before stepping, so a throwing step leaves no row marked loaded.
    m_rowLoaded = false;
    try {
        m_query->NextRow();
        return LoadRow();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool CDBTable::Select(const BoundSql& sql)
{
    m_rowLoaded = false;
    // On failure, m_query becomes an empty query whose Eof is true, and false is returned.
    try {
        if (!m_database)
            throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                      QStringLiteral("Database not open"));
        *m_query = LibraryConnection(*m_database).Query(sql);
    } catch (const CppSQLite3Exception&) {
        *m_query = CppSQLite3Query();
        return false;
    }
    return LoadRow();
}

bool CDBTable::SelectRow(const BoundSql& sql)
{
    // The loaded fields stay, but the statement is finalized at once.
    const bool read = Select(sql);
    FinishQuery();
    return read;
}

bool CDBTable::loadCurrentRow(const std::function<void()>& read)
{
    m_rowLoaded = false;
    // At the end of the rows nothing is read and the call still succeeds, with rowLoaded left
    // false.
    if (m_query->Eof())
        return true;
    try {
        read();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    m_rowLoaded = true;
    return true;
}
