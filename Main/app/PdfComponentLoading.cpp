#include "app/PdfComponentLoading.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "app/ProgramModules.h"

namespace {

using RegisterFunction = void (*)();

// Loaded once for the whole process; from any thread, as the registry is.
bool loadFullComponent()
{
    static const bool loaded = [] {
        auto registerFull = reinterpret_cast<RegisterFunction>(
            ProgramModuleSymbol("libpellam_pdfcomponent.so", "PellamRegisterFullPdfComponent"));
        if (!registerFull)
            return false;
        // Replaces the factory below: the registry calls its own copy, so this one may finish.
        registerFull();
        return true;
    }();
    return loaded;
}

} // namespace

void RegisterPdfComponentOnFirstUse()
{
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId, []() -> std::unique_ptr<QObject> {
        if (!loadFullComponent())
            return nullptr;
        return PdfComponentRegistry::Create(PdfComponentRegistry::kPdfLibraryProgId);
    });
}
