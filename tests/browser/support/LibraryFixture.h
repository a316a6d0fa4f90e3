#pragma once

#include "store/schema/LibraryDatabase.h"
#include "store/sql/SqlText.h"

#include <QString>
#include <QTemporaryDir>

// A library file made by a test, with Files rows written straight into it.
struct FixtureFile
{
    QString path;
    QString name;
    QString title, subject, author, category, comments;
    quint32 sizeHi = 0, sizeLo = 0;
    quint32 createdHi = 0, createdLo = 0;
    quint32 modifiedHi = 0, modifiedLo = 0;
    quint32 accessedHi = 0, accessedLo = 0;
    quint32 attributes = 0x20;
    quint32 addedHi = 0, addedLo = 0;
    quint32 flags = 0;
    int extensionId = 0;
};

inline bool CreateFixtureLibrary(const QString& path)
{
    CLibraryDatabase database;
    const bool ok = database.Open(path);
    database.Close();
    return ok;
}

// The new row's id.
inline int AddFixtureFile(CLibraryDatabase& database, const FixtureFile& f)
{
    database.Execute(
        QStringLiteral(
            "insert into Files (Path, Name, SizeHi, SizeLo, CreatedHi, CreatedLo, ModifiedHi, "
            "ModifiedLo, AccessedHi, AccessedLo, Attributes, Title, Subject, Author, Category, Comments, "
            "AddedHi, AddedLo, TarnFlags, FExtensions_idFExtension) values (%1, %2, %3, %4, %5, %6, %7, "
            "%8, %9, %10, %11, %12, %13, %14, %15, %16, %17, %18, %19, %20);")
            .arg(SqlQuoted(f.path), SqlQuoted(f.name))
            .arg(f.sizeHi)
            .arg(f.sizeLo)
            .arg(f.createdHi)
            .arg(f.createdLo)
            .arg(f.modifiedHi)
            .arg(f.modifiedLo)
            .arg(f.accessedHi)
            .arg(f.accessedLo)
            .arg(f.attributes)
            .arg(SqlQuoted(f.title), SqlQuoted(f.subject), SqlQuoted(f.author), SqlQuoted(f.category),
                 SqlQuoted(f.comments))
            .arg(f.addedHi)
            .arg(f.addedLo)
            .arg(f.flags)
            .arg(f.extensionId));
    return int(database.db().lastInsertRowId());
}
