/*
 * Holds the library and PDF document templates as function-local statics, and opens a document by
 * template. The template makes the document, a new child frame takes it, the template makes the
 * view inside that frame, and the shared child opener (if set) receives the frame. The frame is
 * then shown maximized. When either the document or the view cannot be made, nothing is left open.
 */
#include "DocumentTemplates.h"

#include "ChildFrame.h"

#include <QFileInfo>
#include <QStringList>

QString DocumentTemplate::field(int index) const
{
    // Fields are separated by newlines. The strings below begin with one, so field 0 is empty; for
    // the library, field 1 is "Library" and field 3 is "Library Files (*.twkl)".
    const QStringList fields = templateString.split(QLatin1Char('\n'));
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

namespace DocumentTemplates {
namespace {

DocumentTemplate makeTemplate(DocumentTemplate::Kind kind, const char* templateString)
{
    DocumentTemplate t;
    t.kind = kind;
    t.templateString = QString::fromLatin1(templateString);
    return t;
}

ChildOpener& opener()
{
    static ChildOpener value;
    return value;
}

} // namespace

DocumentTemplate& library()
{
    static DocumentTemplate t =
        makeTemplate(DocumentTemplate::Library,
                     "\nLibrary\nLibrary\nLibrary Files (*.twkl)\n.twkl\nLibrary.Document\nLibrary.Document");
    return t;
}

DocumentTemplate& pdf()
{
    static DocumentTemplate t = makeTemplate(
        DocumentTemplate::Pdf, "\nPDF\nPDF\nPDF Files (*.pdf)\n.pdf\nPDF.Document\nPDF.Document");
    return t;
}

DocumentTemplate* find(DocumentTemplate::Kind kind)
{
    switch (kind) {
    case DocumentTemplate::Library:
        return &library();
    case DocumentTemplate::Pdf:
        return &pdf();
    }
    // Reached only for a kind value outside the listed ones.
    return nullptr;
}

void setChildOpener(ChildOpener value)
{
    opener() = std::move(value);
}

CChildFrame* openDocument(DocumentTemplate& docTemplate, const QString& path)
{
    if (!docTemplate.canOpen())
        return nullptr;
    std::unique_ptr<QObject> document = docTemplate.createDocument(path);
    if (!document)
        return nullptr;
    auto* child = new CChildFrame(&docTemplate);
    QObject* doc = document.get();
    child->setDocument(std::move(document));
    QWidget* view = docTemplate.createView(doc, child);
    // Deleting the child also deletes the document it has already taken.
    if (!view) {
        delete child;
        return nullptr;
    }
    child->setView(view);
    // A title set while the view was made stays. Otherwise the file name without its last suffix
    // is used, e.g. "a.b.pdf" gives "a.b".
    if (child->windowTitle().isEmpty())
        child->setDocumentTitle(QFileInfo(path).completeBaseName());
    if (opener())
        opener()(child);
    child->showMaximized();
    return child;
}

} // namespace DocumentTemplates
