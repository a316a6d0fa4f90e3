#pragma once

#include <span>

// The rows a library is given, as data. Texts are UTF-8.
struct DefaultFileType
{
    const char* name;
    const char* description;
    unsigned group; // an MFilters id
};

struct DefaultTypeGroup
{
    unsigned id;
    const char* name;
};

// Ids 1 to 65 of a new library, in this order.
std::span<const DefaultFileType> DefaultFileTypes();
// The seven type groups with their fixed ids.
std::span<const DefaultTypeGroup> DefaultTypeGroups();
// Ids 1 to 26 of a new library.
std::span<const char* const> DefaultTagNames();
// The types added by the upgrade to version 7, in this order.
std::span<const DefaultFileType> Version7FileTypes();
// The top-level collections of a new library, in this order.
std::span<const char* const> DefaultCollectionNames();
