#include "app/DocumentPropertyLoading.h"

#include "app/ProgramModules.h"

IDocumentPropertyAccess* LazyDocumentPropertyAccess::formats()
{
    using EntryFunction = IDocumentPropertyAccess* (*)();
    static IDocumentPropertyAccess* const access = []() -> IDocumentPropertyAccess* {
        auto entry = reinterpret_cast<EntryFunction>(
            ProgramModuleSymbol("libpellam_propertyformats.so", "PellamDocumentPropertyAccess"));
        return entry ? entry() : nullptr;
    }();
    return access;
}

bool LazyDocumentPropertyAccess::read(const QString& path, SummaryProperties& texts)
{
    IDocumentPropertyAccess* access = formats();
    if (!access) {
        texts = SummaryProperties();
        return false;
    }
    return access->read(path, texts);
}

bool LazyDocumentPropertyAccess::readOpensFile(const QString& path) const
{
    IDocumentPropertyAccess* access = formats();
    return access && access->readOpensFile(path);
}

SummaryWrite LazyDocumentPropertyAccess::write(const QString& path, const SummaryProperties& values,
                                               const SummaryFields& fields)
{
    IDocumentPropertyAccess* access = formats();
    return access ? access->write(path, values, fields) : SummaryWrite::Failed;
}
