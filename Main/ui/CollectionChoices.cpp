/*
 * Builds flat, ordered collection lists for the pickers. LoadCollectionChoices walks the
 * Collections table depth-first from the top level and indents each name by four spaces per level.
 * CollectionPickerItems puts together the requested parts, taking the tree and the smart
 * collections from a CollectionPickerSource, whose functions OfLibrary binds to the library's
 * database. Both walks stop past depth 64.
 */
#include "ui/CollectionChoices.h"

#include "store/tables/CollectionList.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TCollections.h"

#include <QCoreApplication>

namespace {

void AddChildren(CLibraryDatabase* database, int parent, int depth, QList<CollectionChoice>& choices)
{
    // A damaged tree that loops back on itself ends here.
    if (depth > 64)
        return;
    // A whole level is read before any recursion, so this cursor is finished before the children
    // open their own; depth 2 gives eight spaces of indent.
    QList<CollectionChoice> level;
    CTCollections collections(database);
    if (collections.SelectChildren(parent)) {
        while (collections.rowLoaded()) {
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
    // A null context or database yields an empty list.
    if (context && context->database)
        AddChildren(context->database, CTCollections::kTopLevel, 0, choices);
    return choices;
}

CollectionPickerSource CollectionPickerSource::OfLibrary(LibraryContext* context)
{
    CLibraryDatabase* database = context ? context->database : nullptr;
    // The lambdas hold the database pointer, which is null for a null context.
    return {[database](int parent) { return ListChildCollections(database, parent); },
            [database] { return ListSmartCollections(database); }};
}

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CCollectionsComboBox", text);
}

void AddTree(const CollectionPickerSource& source, int parent, int depth, QList<CollectionPickerItem>& items)
{
    // A collection that names itself (or a loop of parents) would never end the walk.
    if (depth > 64 || !source.children)
        return;
    for (const CollectionPickerSource::Entry& child : source.children(parent)) {
        // Top-level entries get indent 1, and their children get 3. Data is the id plus one, so id
        // 0 becomes 1 and never collides with 0, which names nothing.
        items.append({child.second, 14, 2 * depth + 1, child.first + 1});
        // A collection whose id equals its parent is listed but not descended into.
        if (child.first != parent)
            AddTree(source, child.first, depth + 1, items);
    }
}

} // namespace

QList<CollectionPickerItem> CollectionPickerItems(const CollectionPickerSource& source, int parts,
                                                  bool rootOnly)
{
    using namespace CollectionPickerParts;
    QList<CollectionPickerItem> items;
    if (parts & kRootAndGroups) {
        items.append({tr("默认库"), 0, 0, 0});
        // rootOnly keeps the root item and drops the groups.
        if (!rootOnly) {
            struct Group
            {
                const char* text;
                int image;
                int data;
            };
            static const Group groups[] = {
                {"所有", 3, 0x30001},     {"文档", 5, 0x30002}, {"电子表格", 6, 0x30004},
                {"演示文稿", 7, 0x30003}, {"图片", 8, 0x30005}, {"视频", 9, 0x30006},
                {"其它", 10, 0x30007},
            };
            for (const Group& g : groups)
                items.append({tr(g.text), g.image, 1, g.data});
        }
    }
    if (parts & kCollectionTree)
        AddTree(source, -1, 0, items);
    // Either flag, 4 or 16, adds the same section once.
    if (parts & (kSpecialAndSmart | kSpecialAndSmartToo)) {
        items.append({tr("分类"), 1, 0, 0});
        items.append({tr("属性不完整"), 11, 1, 0x40001});
        items.append({tr("上一次修改"), 12, 1, 0x40002});
        items.append({tr("最后添加"), 13, 1, 0x40003});
        if (source.smartCollections) {
            for (const CollectionPickerSource::Entry& smart : source.smartCollections())
                items.append({smart.second, 4, 1, smart.first + 0x10000});
        }
    }
    if (parts & kPrompt)
        items.append({tr("请选择分类名称"), -1, 0, -1, true});
    return items;
}
