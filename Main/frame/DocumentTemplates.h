#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CChildFrame;
class QWidget;

// One kind of document the program opens in a child window (a library or a PDF file). The area
// that owns the document fills in the factories; until it has, the template opens nothing.
struct DocumentTemplate
{
    enum Kind
    {
        Library = 116,
        Pdf = 115
    };

    Kind kind = Library;
    // "\nLibrary\nLibrary\nLibrary Files (*.twkl)\n.twkl\nLibrary.Document\nLibrary.Document"
    QString templateString;

    // The document for a path; null when it cannot be made.
    std::function<std::unique_ptr<QObject>(const QString& path)> createDocument;
    // The view of a document, shown in the frame (the frame's dock host is its parent).
    std::function<QWidget*(QObject* document, CChildFrame* frame)> createView;
    // The child is about to close (the library reports itself closed here).
    std::function<void(CChildFrame* frame)> closing;

    // A field of the template string: 1 the document name, 3 the filter name, 4 the extension.
    QString field(int index) const;
    bool canOpen() const { return createDocument && createView; }
};

// The program's two templates, library first, as the start-up registers them. The application
// object owns them; tests make their own.
class DocumentTemplates
{
public:
    DocumentTemplates();

    DocumentTemplate& library() { return m_library; }
    DocumentTemplate& pdf() { return m_pdf; }
    DocumentTemplate* find(DocumentTemplate::Kind kind);

    // Puts a new child into the main frame's MDI area.
    using ChildOpener = std::function<void(CChildFrame* child)>;
    // Makes the document and view of a new child frame for the path and hands it to opener (when
    // given) before it is shown. Null when the template cannot open it.
    static CChildFrame* openDocument(DocumentTemplate& docTemplate, const QString& path,
                                     const ChildOpener& opener = {});

private:
    DocumentTemplate m_library;
    DocumentTemplate m_pdf;
};
