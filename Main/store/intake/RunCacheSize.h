#pragma once

#include <QtGlobal>

class CppSQLite3DB;

// A run that copies thousands of files writes the ends of the library's trees only: SQLite's own
// default cache holds them, where the connection's large one (for sorting the file list) would
// take fresh memory for every page the run writes. Held for the run; the connection's own size is
// set again when it ends. Runs of fewer files keep the connection's cache and what it holds.
class RunCacheSize
{
public:
    RunCacheSize(CppSQLite3DB& db, qsizetype files);
    ~RunCacheSize();
    RunCacheSize(const RunCacheSize&) = delete;
    RunCacheSize& operator=(const RunCacheSize&) = delete;

private:
    CppSQLite3DB& m_db;
    int m_before = 0; // the connection's size to set again; 0 when it was left alone
};
