#pragma once

struct LibraryContext;
struct RepositoryInfo;

// The library that a conversion files its PDFs in: the active library document's context and its
// repository target. Both are borrowed and must outlive the conversion.
struct ConversionTarget
{
    LibraryContext* context = nullptr;
    RepositoryInfo* repository = nullptr;

    bool isValid() const { return context != nullptr && repository != nullptr; }
};
