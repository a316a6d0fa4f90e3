#pragma once

#include <QString>

// What the PDF view needs of the main frame's PDF category: its zoom box, its page box and
// making the category the active one. The frame implements it; tests use a fake.
class IPdfRibbon
{
public:
    virtual ~IPdfRibbon() = default;
    virtual void activatePdfCategory() = 0;
    // The zoom box's selected index; -1 while the user typed a text of his own.
    virtual int zoomIndex() const = 0;
    // The text shown in the zoom box ("87%", or what the user typed).
    virtual QString zoomText() const = 0;
    // Selects the first item with that item data; false when none has it (the box is unchanged).
    virtual bool selectZoomData(int percent) = 0;
    virtual void setPageText(const QString& text) = 0;
    // The leading decimal number of the page box; 0 when there is none.
    virtual int pageEditNumber() const = 0;
};
