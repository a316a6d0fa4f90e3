#pragma once

#include "Platform/pdf/PdfCoreComponent.h"

#include <memory>

struct PdfPagesState;
class PdfNewDocument;

// The full PDF component: the core's document structure, the pages on MuPDF (the DA methods:
// opening by handle, page geometry, rendering, text) and new documents drawn with QPdfWriter.
// Each instance owns its own MuPDF context; an instance is used only by the thread that made
// it. Needs a QGuiApplication for drawing text into new documents.
class PdfComponent : public PdfCoreComponent
{
    Q_OBJECT

public:
    explicit PdfComponent(QObject* parent = nullptr);
    ~PdfComponent() override;

    // Pages of files opened by handle; a handle is never 0, a page reference is the page
    // number (from 1) while the handle is open.
    Q_INVOKABLE int DAOpenFile(const QString& path, const QString& password);
    Q_INVOKABLE int DACloseFile(int handle);
    Q_INVOKABLE int DAGetPageCount(int handle);
    Q_INVOKABLE int DAFindPage(int handle, int pageNumber);
    // The page's size in points before its rotation is applied.
    Q_INVOKABLE double DAGetPageWidth(int handle, int pageRef);
    Q_INVOKABLE double DAGetPageHeight(int handle, int pageRef);
    // 0, 90, 180 or 270.
    Q_INVOKABLE int DAPageRotation(int handle, int pageRef);
    // Paints the rotated page at dpi into the painter lent under deviceContext (PdfDeviceContext),
    // its top-left corner at the painter's origin. 1 when painted.
    Q_INVOKABLE int DARenderPageToDC(int handle, int pageRef, int dpi, int deviceContext);
    // The rotated page at dpi as the bytes of a BMP file: 24 bits, rows bottom-up, each padded
    // to 4 bytes; the pixel offset at byte 10, the 40-byte info header from byte 14.
    Q_INVOKABLE QByteArray DARenderPageToVariant(int handle, int pageRef, int options, int dpi);
    // The page's text in reading order, lines ended by "\n"; options are accepted and unused.
    Q_INVOKABLE QString DAExtractPageText(int handle, int pageRef, int options);
    // A byte-for-byte copy of the opened file written beside path and renamed into place.
    Q_INVOKABLE int DASaveAsFile(int handle, const QString& path);

    // New documents: one page of A4 to start with; sizes in points.
    Q_INVOKABLE int NewDocument();
    Q_INVOKABLE int SetPageDimensions(double width, double height);
    Q_INVOKABLE int SetPageSize(const QString& paperName);
    Q_INVOKABLE int AddImageFromFile(const QString& path, int frame);
    Q_INVOKABLE int ImageWidth();
    Q_INVOKABLE int ImageHeight();
    Q_INVOKABLE int DrawImage(double left, double top, double width, double height);
    Q_INVOKABLE int DrawTextBox(double left, double top, double width, double height, const QString& text,
                                int alignment);
    Q_INVOKABLE int AddCJKFont(int fontCode);
    Q_INVOKABLE int SetPDFAMode(int mode);
    Q_INVOKABLE int SetOrigin(int origin);
    Q_INVOKABLE int SetTextColor(double red, double green, double blue);

    Q_INVOKABLE QString LibraryVersion() override;

protected:
    QByteArray renderNewDocument() override;

private:
    bool creating() const;
    // Width and height in points as shown (rotation applied) and the rotation of page pageRef of an
    // open file; 0, or the error code (InvalidArgument for an unknown file or page).
    int pageGeometry(int handle, int pageRef, float& width, float& height, int& rotation);

    std::unique_ptr<PdfPagesState> m_pages;
    std::unique_ptr<PdfNewDocument> m_newDoc;
};

// Registers the full component under PdfComponentRegistry::kPdfLibraryProgId, for a program that
// links the library (the main program loads it as a plugin instead).
void RegisterFullPdfComponent();
