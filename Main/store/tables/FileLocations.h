#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CLibraryDatabase;

// Where each file of a library lies: what a whole-library export walks and rewrites.
struct FileLocation
{
    int id = 0;
    QString path;
    QString name;
};

// Every file row's id, Path and Name in id order; false on a database error.
bool LoadFileLocations(CLibraryDatabase& database, QList<FileLocation>& files);

// Gives each row (by id) its new Path in one transaction; false, with nothing changed, on a
// database error.
bool SetFilePaths(CLibraryDatabase& database, const QList<QPair<int, QString>>& paths);

// The stored Path of each of these files, in no particular order; files without a row are left
// out. Empty on a database error.
QStringList FilePathsOf(CLibraryDatabase& database, const QList<int>& ids);
