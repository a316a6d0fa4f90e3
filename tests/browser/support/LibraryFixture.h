/*
 * Builds library files for tests. CreateFixtureLibrary makes a new library by opening it through
 * CLibraryDatabase and closing it at once. AddFixtureFile writes one Files row from a
 * FixtureFile's fields as bound values and returns the new row's id.
 */
#pragma once

#include "StoreTestSql.h"
#include "store/schema/LibraryDatabase.h"

#include <QString>
#include <QTemporaryDir>

// A library file made by a test, with Files rows written straight into it.
struct FixtureFile
{
    QString path;
    QString name;
    QString title{}, subject{}, author{}, category{}, comments{};
    quint32 sizeHi = 0, sizeLo = 0;
    quint32 createdHi = 0, createdLo = 0;
    quint32 modifiedHi = 0, modifiedLo = 0;
    quint32 accessedHi = 0, accessedLo = 0;
    // Attributes starts at 0x20. Every other number starts at zero and every text starts empty, so
    // a test sets only the fields it checks.
    quint32 attributes = 0x20;
    quint32 addedHi = 0, addedLo = 0;
    quint32 flags = 0;
    int extensionId = 0;
};

inline bool CreateFixtureLibrary(const QString& path)
{
    CLibraryDatabase database;
    // Open's result is kept, and Close runs whether Open succeeded or not.
    const bool ok = database.Open(path);
    database.Close();
    return ok;
}

// The new row's id.
inline int AddFixtureFile(CLibraryDatabase& database, const FixtureFile& f)
{
    StoreTest::Execute(
        database,
        BoundSql(QStringLiteral(
                     "insert into Files (Path, Name, SizeHi, SizeLo, CreatedHi, CreatedLo, ModifiedHi, "
                     "ModifiedLo, AccessedHi, AccessedLo, Attributes, Title, Subject, Author, Category, "
                     "Comments, AddedHi, AddedLo, TarnFlags, FExtensions_idFExtension) values (?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
                 {f.path,       f.name,       f.sizeHi,     f.sizeLo,     f.createdHi,
                  f.createdLo,  f.modifiedHi, f.modifiedLo, f.accessedHi, f.accessedLo,
                  f.attributes, f.title,      f.subject,    f.author,     f.category,
                  f.comments,   f.addedHi,    f.addedLo,    f.flags,      f.extensionId}));
    // Read on the same database right after the insert, so the id is this row's. It is cast to int
    // for the callers.
    return int(StoreTest::LastInsertRowId(database));
}
