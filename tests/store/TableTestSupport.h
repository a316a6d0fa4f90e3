#pragma once

// Helpers of the table tests: a new library with a few files.

#include "StoreTestSupport.h"
#include "store/host/StoreHost.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <gtest/gtest.h>

namespace TableTest {

// A new library in a temporary folder with its context.
class Library : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.open());
        m_context.database = &db();
        m_context.libraryPath = m_library.path();
        m_context.host = &m_host;
    }

    CLibraryDatabase& db() { return m_library.db(); }
    LibraryContext* context() { return &m_context; }

    // Inserts a file row and returns its id.
    int addFile(const QString& path, const QString& title = QString())
    {
        CTFiles record(&m_context);
        record.Path = path;
        record.Name = path.section(QLatin1Char('/'), -1);
        record.Title = title;
        const int id = record.Insert();
        EXPECT_GT(id, 0) << qPrintable(path);
        return id;
    }

    // n files "/bulk/1" .. "/bulk/n" in one statement; their ids are first .. first + n - 1.
    int addBulkFiles(int n)
    {
        const int first = scalar(QStringLiteral("select ifnull(max(idFile), 0) from Files")) + 1;
        const QString error = StoreTest::RunScript(
            db(),
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into Files (Path, Name) select '/bulk/' || i, 'f' || i from n;")
                .arg(n));
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        return first;
    }

    int scalar(const QString& sql) { return StoreTest::QueryInt(db(), sql); }
    void run(const QString& sql)
    {
        const QString error = StoreTest::RunScript(db(), sql);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    }
    QStringList rows(const BoundSql& sql) { return StoreTest::QueryRows(db(), sql); }

    StoreTest::TempLibrary m_library;
    DefaultStoreHost m_host;
    LibraryContext m_context;
};

} // namespace TableTest
