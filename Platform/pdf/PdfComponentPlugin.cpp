// The full component's library as the plugin that the main program loads on the first creation.

#include "Platform/pdf/PdfComponent.h"
#include "Platform/pdf/PdfComponentRegistry.h"

class PdfComponentPlugin : public QObject, public IPdfComponentPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PELLAM_PDF_COMPONENT_IID)
    Q_INTERFACES(IPdfComponentPlugin)

public:
    std::unique_ptr<QObject> create() override { return std::make_unique<PdfComponent>(); }
};

#include "PdfComponentPlugin.moc"
