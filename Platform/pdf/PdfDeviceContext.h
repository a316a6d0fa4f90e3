#pragma once

class QPainter;

// DARenderPageToDC takes a 32-bit "device context", which cannot hold a pointer. A caller lends
// its painter for the call through a handle from this table: the component looks the handle up
// and paints the page at the painter's origin, with the painter's own transform.
//
//     PdfDeviceContext dc(&painter);
//     component->DARenderPageToDC(handle, pageRef, dpi, dc.handle());
//
// Handles are never 0, and a handle in use is never handed out twice.
class PdfDeviceContext
{
public:
    explicit PdfDeviceContext(QPainter* painter);
    ~PdfDeviceContext();
    PdfDeviceContext(const PdfDeviceContext&) = delete;
    PdfDeviceContext& operator=(const PdfDeviceContext&) = delete;

    int handle() const { return m_handle; }

    // The painter lent under this handle; null when none is (anymore).
    static QPainter* find(int handle);

private:
    int m_handle;
};
