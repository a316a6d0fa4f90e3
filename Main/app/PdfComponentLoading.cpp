#include "app/PdfComponentLoading.h"

#include "Platform/pdf/PdfComponentRegistry.h"

#include <QByteArray>
#include <QDebug>

#include <dlfcn.h>

namespace {

using RegisterFunction = void (*)();

// Loaded once for the whole process; from any thread, as the registry is.
bool loadFullComponent()
{
    static const bool loaded = [] {
        // Beside the registry's library, which the program links: a run path would not be seen
        // from a dlopen that a sanitizer's runtime forwards.
        QByteArray path = "libpellam_pdfcomponent.so";
        Dl_info registry{};
        if (dladdr(reinterpret_cast<void*>(&PdfComponentRegistry::Create), &registry) && registry.dli_fname) {
            QByteArray folder(registry.dli_fname);
            folder.truncate(folder.lastIndexOf('/') + 1);
            path.prepend(folder);
        }
        void* library = dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            qWarning("PDF component not loaded: %s", dlerror());
            return false;
        }
        auto registerFull =
            reinterpret_cast<RegisterFunction>(dlsym(library, "PellamRegisterFullPdfComponent"));
        if (!registerFull) {
            qWarning("PDF component without its registration: %s", dlerror());
            return false;
        }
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
