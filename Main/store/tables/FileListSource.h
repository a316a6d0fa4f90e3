#pragma once

#include "store/tables/FileListRows.h"

class CLibraryDatabase;
class CSelectBuilder;
struct LibraryContext;

// What the file list's reading works on: the library's database, the list's statement builder,
// the library context and the rows. The library document owns them and hands this out.
struct FileListSource
{
    CLibraryDatabase* database = nullptr;
    CSelectBuilder* builder = nullptr;
    LibraryContext* context = nullptr;
    FileListRows* rows = nullptr;

    CLibraryDatabase& Database() const { return *database; }
    CSelectBuilder& SelectBuilder() const { return *builder; }
    LibraryContext* Context() const { return context; }
    FileListRows& Rows() const { return *rows; }
    void RemoveAllEntries() const { rows->Clear(); }
};
