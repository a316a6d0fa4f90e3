#include "app/PdfComponentLoading.h"

#include "Platform/pdf/PdfComponentRegistry.h"
#include "Platform/plugins/PluginLoader.h"

void RegisterPdfComponentOnFirstUse()
{
    // From any thread, as the registry is; the plugin is loaded once for the whole process.
    PdfComponentRegistry::Register(PdfComponentRegistry::kPdfLibraryProgId, []() -> std::unique_ptr<QObject> {
        auto* plugin = LoadPlugin<IPdfComponentPlugin>("libpellam_pdfcomponent.so");
        return plugin ? plugin->create() : nullptr;
    });
}
