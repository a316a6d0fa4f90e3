#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

struct LibraryContext;

// One collection as the transfer dialogs' pickers list it: in tree order, indented by depth.
struct CollectionChoice
{
    int id = 0;
    QString text;
};

QList<CollectionChoice> LoadCollectionChoices(LibraryContext* context);

// One item of a collection picker, with the item data of the library view's collection tree.
struct CollectionPickerItem
{
    QString text;
    int image = -1; // number of the picker's image, -1 none
    int indent = 0; // level
    int data = 0;   // 0: an item that names nothing to act on
    bool italic = false;
};

// What a collection picker lists, in its order: flags 1 the library root and the file-type
// groups, 2 the collection tree, 4 or 16 the special and smart collections, 8 the prompt item
// (item data -1, the selected files of the list). rootOnly stops the first part after "默认库".
struct CollectionPickerSource
{
    using Entry = QPair<int, QString>; // id and name
    std::function<QList<Entry>(int parent)> children;
    std::function<QList<Entry>()> smartCollections;

    // The library's Collections and SmartCollections tables.
    static CollectionPickerSource OfLibrary(LibraryContext* context);
};

namespace CollectionPickerParts {
inline constexpr int kRootAndGroups = 1;
inline constexpr int kCollectionTree = 2;
inline constexpr int kSpecialAndSmart = 4;
inline constexpr int kPrompt = 8;
inline constexpr int kSpecialAndSmartToo = 16;
inline constexpr int kEverything = 0xFF;
} // namespace CollectionPickerParts

QList<CollectionPickerItem> CollectionPickerItems(const CollectionPickerSource& source, int parts,
                                                  bool rootOnly = false);
