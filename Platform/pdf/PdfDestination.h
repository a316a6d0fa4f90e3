#pragma once

#include <qpdf/QPDF.hh>

#include <optional>

// One destination of a document: a page and how the viewer shows it (types and values as
// CODES.md lists them; a value the destination leaves to the viewer is 0).
struct PdfDestination
{
    int page = 0; // from 1
    int type = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double zoomPercent = 0;

    // The destination the document opens at: explicit, through a GoTo action, or named.
    static std::optional<PdfDestination> readOpenAction(QPDF& pdf);
    // Makes this the document's open action; false for a page outside the document or an
    // unknown type.
    bool writeOpenAction(QPDF& pdf) const;
};
