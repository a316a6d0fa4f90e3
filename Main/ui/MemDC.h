#pragma once

#include <QImage>
#include <QSize>

namespace Corvel {

// The off-screen drawing surface of a docking pane: one 32-bit image of the pane's size, made
// again only when the size changes.
class CMemDC
{
public:
    virtual ~CMemDC() = default;

    // Makes the surface the requested size. True when a new surface was made, false when the
    // present one already has that size or the size cannot be made.
    virtual bool EnsureSize(int width, int height);

    QImage& image() { return m_image; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // How many surfaces were made so far.
    int allocations() const { return m_allocations; }

private:
    QImage m_image;
    int m_width = 0;
    int m_height = 0;
    int m_allocations = 0;
};

} // namespace Corvel
