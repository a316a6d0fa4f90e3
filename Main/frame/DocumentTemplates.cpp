/*
 * Holds the program's library and PDF document templates and opens a child frame for a path
 * through a template's factories. Each template's string is newline-separated and read field by
 * field. openDocument asks the template for a document, hands it to a new CChildFrame, and then
 * asks for a view of it. Only after that does it title the frame, pass it to the opener and show
 * it.
 */
#include "frame/DocumentTemplates.h"

#include "frame/ChildFrame.h"

#include <QFileInfo>
#include <QStringList>

QString DocumentTemplate::field(int index) const
{
    // The string is split on every call, and the leading newline makes field 0 empty: for the
    // library string, field(1) is "Library" and field(4) is ".twkl". A negative index, or one past
    // the last field, gives an empty string.
    const QStringList fields = templateString.split(QLatin1Char('\n'));
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

namespace {

DocumentTemplate makeTemplate(DocumentTemplate::Kind kind, const char* templateString)
{
    DocumentTemplate t;
    t.kind = kind;
    t.templateString = QString::fromLatin1(templateString);
    return t;
}

} // namespace

DocumentTemplates::DocumentTemplates()
    : m_library(makeTemplate(DocumentTemplate::Library, "\nLibrary\nLibrary\nLibrary Files (*.twkl)\n.twkl\n"
                                                        "Library.Document\nLibrary.Document")),
      m_pdf(makeTemplate(DocumentTemplate::Pdf,
                         "\nPDF\nPDF\nPDF Files (*.pdf)\n.pdf\nPDF.Document\nPDF.Document"))
{}

DocumentTemplate* DocumentTemplates::find(DocumentTemplate::Kind kind)
{
    switch (kind) {
    case DocumentTemplate::Library:
        return &m_library;
    case DocumentTemplate::Pdf:
        return &m_pdf;
    }
    // Reached only for a value outside the two enumerators, such as a kind cast from an unknown
    // int.
    return nullptr;
}

CChildFrame* DocumentTemplates::openDocument(DocumentTemplate& docTemplate, const QString& path,
                                             const ChildOpener& opener)
{
    if (!docTemplate.canOpen())
        return nullptr;
    std::unique_ptr<QObject> document = docTemplate.createDocument(path);
    if (!document)
        return nullptr;
    auto* child = new CChildFrame(&docTemplate);
    // The raw pointer is taken before the move, because the unique_ptr is empty after it is moved
    // into setDocument.
    QObject* doc = document.get();
    child->setDocument(std::move(document));
    QWidget* view = docTemplate.createView(doc, child);
    // When no view can be made, the half-built frame is deleted and null is returned, just as for
    // a template that cannot open.
    if (!view) {
        delete child;
        return nullptr;
    }
    child->setView(view);
    // A title set while the document or view was being made is kept. Otherwise the file name up to
    // its last dot is used: "/a/b.tar.pdf" gives "b.tar".
    if (child->windowTitle().isEmpty())
        child->setDocumentTitle(QFileInfo(path).completeBaseName());
    // The opener runs before showMaximized, so the frame is already placed when it first appears.
    if (opener)
        opener(child);
    child->showMaximized();
    return child;
}
