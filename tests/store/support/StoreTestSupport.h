#pragma once

// Fixtures shared by the store tests: a private data folder and new libraries in temporary folders.

#include "StoreTestSql.h"
#include "store/schema/LibraryDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace StoreTest {

// Points XDG_DATA_HOME and XDG_CONFIG_HOME at a temporary folder for the object's life.
class ScopedDataHome
{
public:
    ScopedDataHome();
    ~ScopedDataHome();
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    QString path() const { return m_dir.path(); }
    // The program's data folder below it, with "/" at its end.
    QString dataFolder() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_savedData;
    QByteArray m_savedConfig;
    bool m_hadData;
    bool m_hadConfig;
};

// A library file in a temporary folder, with its own data folder.
class TempLibrary
{
public:
    explicit TempLibrary(const QString& name = QStringLiteral("test"));

    // CLibraryDatabase::Open on the file (a new one the first time).
    bool open();
    void close();
    CLibraryDatabase& db() { return *m_db; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    const ScopedDataHome& home() const { return m_home; }

private:
    ScopedDataHome m_home;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<CLibraryDatabase> m_db;
};

// Runs an SQL script of several statements on its own connection to the file; the error text
// on failure, empty on success.
QString RunScript(const QString& path, const QString& sql);
// The same on an open connection.
QString RunScript(CLibraryDatabase& database, const QString& sql);
// Every row of a query, the columns joined with "|" (NULL as "<null>").
QStringList QueryRows(CLibraryDatabase& database, const BoundSql& sql);
// "type|name|tbl_name|sql" of every sqlite_master entry, sorted.
QStringList SchemaRows(CLibraryDatabase& database);

// Success when both lists hold the same lines; else the lines only one of them has.
testing::AssertionResult SameLines(const QStringList& actual, const QStringList& expected);

} // namespace StoreTest
