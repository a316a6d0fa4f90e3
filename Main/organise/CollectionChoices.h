#pragma once

#include <QList>
#include <QString>

struct LibraryContext;

// One collection as the transfer dialogs' pickers list it: in tree order, indented by depth.
struct CollectionChoice
{
    int id = 0;
    QString text;
};

QList<CollectionChoice> LoadCollectionChoices(LibraryContext* context);
