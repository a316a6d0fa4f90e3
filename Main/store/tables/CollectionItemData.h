#pragma once

#include <QtGlobal>

// The numbers with which the collection pane's trees name their items; the file list query turns
// the chosen one into criteria.
namespace CollectionItemData {

inline constexpr quint32 kAllFiles = 0x30001;
// File-type groups: group g (an MFilters id, 2 to 7) is kTypeGroupBase + g.
inline constexpr quint32 kTypeGroupBase = 0x30000;
inline constexpr quint32 kTypeGroupFirst = 0x30002;
inline constexpr quint32 kTypeGroupLast = 0x30007;
// Collections: idCollection + kCollectionOffset, for ids 1 to 65533.
inline constexpr quint32 kCollectionOffset = 1;
inline constexpr quint32 kCollectionFirst = 2;
inline constexpr quint32 kCollectionLast = 0xFFFE;
// Smart collections: kSmartCollectionBase + idSmartColl, for ids 1 to 65534.
inline constexpr quint32 kSmartCollectionBase = 0x10000;
inline constexpr quint32 kSmartCollectionFirst = 0x10001;
inline constexpr quint32 kSmartCollectionLast = 0x1FFFE;
// The three special lists.
inline constexpr quint32 kIncompleteProperties = 0x40001;
inline constexpr quint32 kLastModified = 0x40002;
inline constexpr quint32 kLastAdded = 0x40003;

inline constexpr bool IsCollection(quint32 data)
{
    return data >= kCollectionFirst && data <= kCollectionLast;
}
inline constexpr bool IsSmartCollection(quint32 data)
{
    return data >= kSmartCollectionFirst && data <= kSmartCollectionLast;
}
inline constexpr bool IsTypeGroup(quint32 data)
{
    return data >= kTypeGroupFirst && data <= kTypeGroupLast;
}
// The collection an item names, or -1.
inline constexpr int CollectionId(quint32 data)
{
    return IsCollection(data) ? int(data - kCollectionOffset) : -1;
}

} // namespace CollectionItemData
