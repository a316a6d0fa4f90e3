#pragma once

#include "pdf/view/PdfViewServices.h"

#include <memory>

class CChildFrame;
class IPdfRibbon;
class LibraryWindows;
struct DocumentTemplate;

// The PDF windows inside the application: fills the PDF template with the PDF document and view,
// and hands each view the main frame's PDF category and the program's dialogs.
class PdfWindows
{
public:
    PdfWindows(DocumentTemplate& pdfTemplate, LibraryWindows& windows);
    ~PdfWindows();
    PdfWindows(const PdfWindows&) = delete;
    PdfWindows& operator=(const PdfWindows&) = delete;

    // The seams of one window's view.
    PdfViewServices servicesFor(CChildFrame* frame);
    IPdfRibbon* ribbon() const { return m_ribbon.get(); }

private:
    DocumentTemplate& m_pdf;
    LibraryWindows& m_windows;
    std::unique_ptr<IPdfRibbon> m_ribbon;
};
