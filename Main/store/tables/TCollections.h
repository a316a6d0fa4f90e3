#pragma once

#include "store/tables/DBTable.h"

#include <QList>
#include <QString>

class CIDData;

// The Collections table: a tree of named collections; a name is used once in the whole tree.
class CTCollections : public CDBTable
{
public:
    // Parent of a top-level collection; SelectChildren(kAllCollections) lists every collection.
    static constexpr int kTopLevel = -1;
    static constexpr int kAllCollections = -2;

    explicit CTCollections(CLibraryDatabase* database);

    bool LoadRow() override;

    // The children of parent ordered by name; every collection for kAllCollections.
    bool SelectChildren(int parent);
    struct Child
    {
        int id;
        QString name;
    };
    // The same children read whole, so that the caller may query the table again while it walks
    // them; empty on a database error.
    QList<Child> Children(int parent);
    bool SelectByName(const QString& name);
    // False, inserting nothing, when any collection already has the name.
    bool Add(const QString& name, int parent);
    // A database error also answers true, so that nothing with children is taken for a leaf.
    bool HasChildren(int id);
    // Renames the loaded collection to Name.
    bool Rename();
    // The collections holding at least one, or none, of the files, appended as (idCollection, Name).
    bool GetCollectionsOfFiles(const QList<int>& fileIds, CIDData& record);
    bool GetCollectionsNotOfFiles(const QList<int>& fileIds, CIDData& record);
    // The collection with all collections below it, their file links, and the watched folders' use
    // of them (set to 0); all or nothing.
    bool DeleteByID(int id);

    int id = 0;
    QString Name;
    // -1 for a top-level collection, 0 for NULL.
    int parentId = 0;
};
