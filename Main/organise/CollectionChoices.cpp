/*
 * Builds the flat, indented list of collections in tree order that pickers show, walking the
 * collection table depth-first from the top level.
 */
#include "CollectionChoices.h"

#include "store/tables/LibraryContext.h"
#include "store/tables/TCollections.h"

namespace {

void AddChildren(CLibraryDatabase* database, int parent, int depth, QList<CollectionChoice>& choices)
{
    // A damaged tree that loops back on itself ends here.
    if (depth > 64)
        return;
    // A level is gathered completely before descending, so this call's table cursor is done before
    // each child call opens its own.
    QList<CollectionChoice> level;
    CTCollections collections(database);
    if (collections.SelectChildren(parent)) {
        while (collections.rowLoaded()) {
            // Indents by four spaces per level; a collection at depth 2 gets eight spaces before
            // its name.
            level << CollectionChoice{collections.id, QString(depth * 4, ' ') + collections.Name};
            if (!collections.MoveNext())
                break;
        }
    }
    for (const CollectionChoice& choice : level) {
        choices << choice;
        AddChildren(database, choice.id, depth + 1, choices);
    }
}

} // namespace

QList<CollectionChoice> LoadCollectionChoices(LibraryContext* context)
{
    QList<CollectionChoice> choices;
    // A missing context or database gives an empty list.
    if (context && context->database)
        AddChildren(context->database, CTCollections::kTopLevel, 0, choices);
    return choices;
}
