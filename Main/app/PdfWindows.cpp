/*
 * Fills the PDF document template with two factories: one opens a CPDFDoc from a path, the other
 * builds a CPDFView inside a child frame. The destructor clears both, so the template never calls
 * lambdas that capture a destroyed instance. Every view shares the one FramePdfRibbon owned here,
 * which looks up the main frame's zoom box, page box and PDF category at each call. Each view also
 * gets a PdfViewServices bundle whose callbacks send printing, the properties dialog, reimport,
 * file opening, commands and closing back to the library windows and the child frame.
 */
#include "app/PdfWindows.h"

#include "app/LibraryOpening.h"
#include "app/LibraryWindows.h"
#include "app/PrintDialog.h"
#include "command/CommandRouter.h"
#include "frame/ChildFrame.h"
#include "frame/DocumentTemplates.h"
#include "frame/MainFrame.h"
#include "frame/RibbonBar.h"
#include "store/host/StoreHost.h"

#include "Platform/shell/DesktopShell.h"
#include "pdf/dialogs/DocumentPropertiesDlg.h"
#include "pdf/view/PDFDoc.h"
#include "pdf/view/PDFView.h"
#include "pdf/view/PdfRibbon.h"
#include "store/host/StoreError.h"
#include "store/intake/FilesIntake.h"
#include "store/jobs/StoreJob.h"
#include "store/schema/LibraryDatabase.h"
#include "store/tables/LibraryContext.h"
#include "store/tables/TFiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

// The main frame's PDF category, as the PDF views see it.
class FramePdfRibbon : public IPdfRibbon
{
public:
    explicit FramePdfRibbon(LibraryWindows& windows) : m_windows(windows) {}

    void activatePdfCategory() override
    {
        // The frame is looked up at each call: before it is set, or once it is destroyed or lacks
        // a ribbon, nothing happens.
        if (CMainFrame* frame = m_windows.frame(); frame && frame->ribbon())
            frame->ribbon()->setActiveCategory(frame->pdfCategory());
    }
    int zoomIndex() const override
    {
        QComboBox* box = zoomBox();
        if (!box)
            return -1;
        // A text typed over the selection is no item.
        const int index = box->currentIndex();
        // Example: with item 2 selected and a different text typed into the box, currentIndex is
        // still 2 but the texts differ, so -1 is returned.
        return index >= 0 && box->currentText() == box->itemText(index) ? index : -1;
    }
    QString zoomText() const override
    {
        QComboBox* box = zoomBox();
        return box ? box->currentText() : QString();
    }
    bool selectZoomData(int percent) override
    {
        QComboBox* box = zoomBox();
        // findData matches the items' data, not their text. A percent with no item, or no frame,
        // leaves the box unchanged and returns false.
        const int index = box ? box->findData(percent) : -1;
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        return true;
    }
    void setPageText(const QString& text) override
    {
        if (CMainFrame* frame = m_windows.frame(); frame && frame->pageBox())
            frame->pageBox()->setText(text);
    }
    int pageEditNumber() const override
    {
        CMainFrame* frame = m_windows.frame();
        // Returns 0 while there is no frame.
        return frame ? frame->GetPageEditNumber() : 0;
    }

private:
    QComboBox* zoomBox() const
    {
        CMainFrame* frame = m_windows.frame();
        return frame ? frame->zoomBox() : nullptr;
    }
    LibraryWindows& m_windows;
};

// Reimports one file through its own CLibraryDatabase and a local context. Returns false when the
// library does not open or a StoreError is thrown.
bool ReimportIntoLibrary(LibraryWindows& windows, const QString& libraryPath, const QString& path)
{
    try {
        CLibraryDatabase database;
        if (!StoreJob::openLibrary(database, libraryPath, windows.storeHost()))
            return false;
        // The context points at locals, so it and files must not outlive this call.
        LibraryContext context;
        context.database = &database;
        context.libraryPath = libraryPath;
        context.host = &windows.storeHost();
        context.properties = &windows.documentProperties();
        CTFiles files(&context);
        ReimportFile(files, {path});
        // Close is called only on success; on a StoreError the catch returns false without it.
        database.Close();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

} // namespace

PdfWindows::PdfWindows(DocumentTemplate& pdfTemplate, LibraryWindows& windows)
    : m_pdf(pdfTemplate), m_windows(windows), m_ribbon(std::make_unique<FramePdfRibbon>(windows))
{
    m_pdf.createDocument = [](const QString& path) -> std::unique_ptr<QObject> {
        auto doc = std::make_unique<CPDFDoc>();
        // A file that fails to open yields no document at all, rather than an empty one.
        if (!doc->OnOpenDocument(path))
            return nullptr;
        return doc;
    };
    m_pdf.createView = [this](QObject* document, CChildFrame* frame) -> QWidget* {
        auto* doc = qobject_cast<CPDFDoc*>(document);
        // A document that is not a CPDFDoc gets no view.
        if (!doc)
            return nullptr;
        auto* view = new CPDFView(doc, m_ribbon.get(), servicesFor(frame), frame->dockHost());
        // Once the window has its size, so that a fit zoom fits it.
        QTimer::singleShot(0, view, [view] { view->OnInitialUpdate(); });
        return view;
    };
}

PdfWindows::~PdfWindows()
{
    // Cleared so that later template use cannot reach lambdas that capture this.
    m_pdf.createDocument = {};
    m_pdf.createView = {};
}

PdfViewServices PdfWindows::servicesFor(CChildFrame* frame)
{
    // Guarded pointer: after the child frame closes, dialogs get a null owner and closeWindow does
    // nothing.
    QPointer<CChildFrame> child(frame);
    PdfViewServices s;
    // user is a reference into the store host, which must outlive every callback that captures it.
    IUserInteraction& user = m_windows.storeHost();
    s.user = &user;
    s.caption = CMainFrame::kTitle;
    s.owner = frame;
    s.choosePrinter = [child, &user](PdfPrintChoice& choice, int pageCount) {
        return ChoosePrinter(child, user, choice, pageCount);
    };
    s.runPropertiesDialog = [child, &user](const QString& path, const QString& startPage) {
        CDocumentPropertiesDlg dialog(child);
        dialog.setUser(&user);
        dialog.setPath(path);
        dialog.setStartPage(startPage);
        dialog.OnInitDialog();
        return user.run(dialog) == QDialog::Accepted;
    };
    // These callbacks capture this, so the services must not be used after this object is
    // destroyed.
    s.reimportFile = [this](const QString& libraryPath, const QString& path) {
        return ReimportIntoLibrary(m_windows, libraryPath, path);
    };
    s.targetRefusal = [](const QString& libraryPath, const QString& target) {
        return LibraryOpening::TargetRefusalInLibrary(libraryPath, target);
    };
    s.openFileWithViewer = [this](const QString& path, const QString& libraryPath) {
        // The PDF window that openLibraryFile may return is ignored here.
        m_windows.openLibraryFile(path, libraryPath);
    };
    s.openInReader = [](const QString& path) { OpenPath(path); };
    s.route = [this](int id) { return m_windows.commandRouter().route(id); };
    s.closeWindow = [child] {
        if (child)
            child->close();
    };
    return s;
}
