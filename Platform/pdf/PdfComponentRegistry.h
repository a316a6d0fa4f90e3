#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Creates PDF components by their ProgID, as the late-bound callers expect. A program registers
// the component it links (the full one in the main program, the structure-only one in the
// assistant); a ProgID that nobody registered creates nothing.
namespace PdfComponentRegistry {

inline const QString kPdfLibraryProgId = QStringLiteral("CorvelPDFLibraryAX0912.PDFLibrary");

using Factory = std::function<std::unique_ptr<QObject>()>;

void Register(const QString& progId, Factory factory);
void Unregister(const QString& progId);
bool IsRegistered(const QString& progId);
// A new instance, owned by the caller; null when the ProgID is not registered or the factory fails.
std::unique_ptr<QObject> Create(const QString& progId);

} // namespace PdfComponentRegistry

// The interface of a component library that a program loads as a plugin on its first use.
class IPdfComponentPlugin
{
public:
    virtual ~IPdfComponentPlugin() = default;
    // A new instance of the library's component, owned by the caller.
    virtual std::unique_ptr<QObject> create() = 0;
};
#define PELLAM_PDF_COMPONENT_IID "com.pellam.Document.PdfComponent/1"
Q_DECLARE_INTERFACE(IPdfComponentPlugin, PELLAM_PDF_COMPONENT_IID)
