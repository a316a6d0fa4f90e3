#pragma once

#include <QList>
#include <QPair>
#include <QString>

class CLibraryDatabase;

// Lists for the collection pickers: id and name. A library without these tables (or none
// open) lists nothing; no exception leaves.
using CollectionListEntry = QPair<int, QString>;

// The collections directly below parent (-1: the top level), by name.
QList<CollectionListEntry> ListChildCollections(CLibraryDatabase* database, int parent);
// Every smart collection, in the order of the table.
QList<CollectionListEntry> ListSmartCollections(CLibraryDatabase* database);
